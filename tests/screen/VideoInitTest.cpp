// Adapter and mode detection, mode setting, and the retrace wait.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Bios.h"
#include "platform/core/Memory.h"
#include "platform/core/Ports.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"

using namespace headless_screen;

namespace {

uint16_t EquipmentWord() {
  const uint8_t* word = HostMemoryPointer(BiosDataSegment, EquipmentWordOffset, 2);
  return uint16_t(word[0] | word[1] << 8);
}

MachineConfig BothAdapters() {
  MachineConfig config;
  config.monoAdapter = true;
  return config;
}

MachineConfig WithMultitasker(uint8_t startMode = 3) {
  MachineConfig config;
  config.multitasker = true;
  config.startMode = startMode;
  return config;
}

MachineConfig ColourInMode(uint8_t mode) {
  MachineConfig config;
  config.startMode = mode;
  return config;
}

struct Path {
  const char* name;
  MachineConfig config;
  int16_t mode, snowCheck, allowModeSet;
  int16_t result;
  uint16_t segment;
  int16_t snow, videoMode, shadow;
  uint8_t biosMode;  // the mode the BIOS is left in
};

TEST(InitVideo, EveryPathSetsSegmentSnowCheckAndMode) {
  const Path paths[] = {
      {"program on colour", MachineConfig{}, -1, -1, -1, 0, ColourSegment, 1, 3, 0, 3},
      {"program on monochrome", MonoMachine(), -1, -1, -1, 0, MonoSegment, 0, 7, 0, 7},
      {"program in mode 2", ColourInMode(2), -1, -1, -1, 0, ColourSegment, 1, 2, 0, 2},
      {"program under a multitasker", WithMultitasker(), -1, -1, -1, 0, ShadowSegment, 0, -1, 1, 3},
      {"mode 3 asked, no setting", MachineConfig{}, 3, 1, 0, 0, ColourSegment, 1, 3, 0, 3},
      {"mode 3 asked without snow check", MachineConfig{}, 3, 0, 0, 0, ColourSegment, 0, 3, 0, 3},
      {"mode 7 set on both adapters", BothAdapters(), 7, 1, 1, 0, MonoSegment, 0, 7, 0, 7},
      {"mode 3 set from monochrome", [] { auto c = BothAdapters(); c.startMode = 7; return c; }(), 3, 1, 1, 0,
       ColourSegment, 1, 3, 0, 3},
      {"mode 7 on a missing adapter, no setting", MachineConfig{}, 7, 0, 0, 1, MonoSegment, 0, 3, 0, 3},
      {"mode 7 on a missing adapter, set", MachineConfig{}, 7, 0, 1, 1, ColourSegment, 1, 3, 0, 3},
      {"mode 3 on a missing adapter, set", MonoMachine(), 3, 0, 1, 1, MonoSegment, 0, 7, 0, 7},
      {"mode 7 under a multitasker", WithMultitasker(), 7, 1, 1, 0, ShadowSegment, 0, 7, 1, 3},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    ResetMachine(path.config);
    EXPECT_EQ(InitVideo(path.mode, path.snowCheck, path.allowModeSet), path.result);
    EXPECT_EQ(VideoSegment, path.segment);
    EXPECT_EQ(SnowCheck, path.snow);
    EXPECT_EQ(VideoMode, path.videoMode);
    EXPECT_EQ(ShadowBuffer, path.shadow);
    EXPECT_EQ(BiosGetVideoMode(), path.biosMode);
    // The probe puts back the word it borrowed.
    if (const uint8_t* first = HostMemoryPointer(path.segment, 0, 2)) {
      EXPECT_NE(first[0] | first[1] << 8, 0x0061);
    }
  }
}

TEST(InitVideo, ProgramPathReadsTheCursor) {
  MachineConfig config;
  config.cursorRow = 17;
  config.cursorCol = 42;
  ResetMachine(config);
  ASSERT_EQ(InitVideo(-1, -1, -1), 0);
  EXPECT_EQ(CursorRow, 17);
  EXPECT_EQ(CursorCol, 42);
}

TEST(InitVideo, SettingAModeWritesTheEquipmentWordAndHomesTheCursor) {
  MachineConfig config = BothAdapters();
  config.cursorRow = 9;
  ResetMachine(config);
  ASSERT_EQ(EquipmentWord() & 0x30, 0x20);
  ASSERT_EQ(InitVideo(7, 0, 1), 0);
  EXPECT_EQ(EquipmentWord() & 0x30, 0x30);
  EXPECT_EQ(CursorRow, 0);
  EXPECT_EQ(CursorCol, 0);

  SetVideoMode(EquipmentWord(), 3);
  EXPECT_EQ(EquipmentWord() & 0x30, 0x20);
  EXPECT_EQ(BiosGetVideoMode(), 3);
}

TEST(InitVideo, BlackAndWhiteModeChangesTheUnderlineAttributesExceptOnTheProgramsPath) {
  struct Case {
    MachineConfig config;
    int16_t mode;
    uint16_t underline, brightUnderline;
  };
  const Case cases[] = {
      {MachineConfig{}, 2, 0x6E00, 0x7F00},
      {WithMultitasker(), 2, 0x6E00, 0x7F00},
      {ColourInMode(2), -1, 0x0100, 0x0900},
      {MachineConfig{}, 3, 0x0100, 0x0900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ResetMachine(c.config);
    InitVideo(c.mode, 1, 1);
    EXPECT_EQ(UnderlineAttr, c.underline);
    EXPECT_EQ(BrightUnderlineAttr, c.brightUnderline);
  }
}

TEST(InitVideo, AMultitaskersScreenIsKeptForGood) {
  ResetMachine(WithMultitasker());
  ASSERT_EQ(InitVideo(-1, -1, -1), 0);
  EXPECT_EQ(InitVideo(7, 1, 1), 0);
  EXPECT_EQ(VideoSegment, ShadowSegment);
  EXPECT_EQ(VideoMode, -1);
  FillCells(0, 1, 0x0741);
  EXPECT_EQ(HostVisibleScreen()[0], 'A');
}

TEST(RetraceWait, EveryCellOfAColourScreenWaitsAndNothingElseDoes) {
  struct Case {
    const char* name;
    MachineConfig config;
    uint32_t perCell;
  };
  const Case cases[] = {
      {"colour", MachineConfig{}, 1},
      {"monochrome", MonoMachine(), 0},
      {"multitasker", WithMultitasker(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartMachine(c.config);
    std::vector<uint8_t> buffer(160), other(160);
    uint32_t before = HostRetraceWaits();
    FillRows(0, 0, 0x0720);
    EXPECT_EQ(HostRetraceWaits() - before, 80 * c.perCell);
    before = HostRetraceWaits();
    SaveArea(2, 0, -1, 5, buffer.data());
    EXPECT_EQ(HostRetraceWaits() - before, 5 * c.perCell);
    before = HostRetraceWaits();
    RestoreArea(2, 0, -1, 7, buffer.data());
    EXPECT_EQ(HostRetraceWaits() - before, 7 * c.perCell);
    before = HostRetraceWaits();
    CopyCells(buffer.data(), other.data(), 80);  // program memory on both sides
    EXPECT_EQ(HostRetraceWaits(), before);
  }
}

TEST(RetraceWait, ACopyBetweenTwoPlacesOnTheScreenWaitsOnBothSides) {
  StartMachine();
  ASSERT_EQ(SnowCheck, 1);
  FillCells(0, 3, 0x1F41);
  uint32_t before = HostRetraceWaits();
  CopyCells(HostMemoryPointer(VideoSegment, 0, 6), HostMemoryPointer(VideoSegment, 160, 6), 3);
  EXPECT_EQ(HostRetraceWaits() - before, 6u);
  EXPECT_EQ(Cell(1, 2), 0x1F41);
}

TEST(Memory, UnmappedMemoryReadsFFAndIgnoresWrites) {
  ResetMachine();  // no monochrome adapter
  const uint8_t word[2] = {0x61, 0x00};
  WriteMemory(MonoSegment, 0, word, 2);
  uint8_t read[3] = {};
  ReadMemory(MonoSegment, 0, read, 2);
  EXPECT_EQ(read[0], 0xFF);
  EXPECT_EQ(read[1], 0xFF);
  // A read that runs off the end of the colour screen gets what is there.
  ReadMemory(ColourSegment, 3998, read, 3);
  EXPECT_EQ(read[0], ' ');
  EXPECT_EQ(read[2], 0xFF);
}

}  // namespace
