// Adapter and mode detection, and the retrace wait.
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
  uint16_t segment;
  int16_t snow, shadow;
};

// Snow checking goes with direct writes to the colour adapter's memory; monochrome and the
// multitasker's shadow buffer do without it. Mode 2 has to give the same result as the default
// colour machine.
TEST(InitVideo, EveryMachineSetsSegmentAndSnowCheck) {
  const Path paths[] = {
      {"colour", MachineConfig{}, ColourSegment, 1, 0},
      {"monochrome", MonoMachine(), MonoSegment, 0, 0},
      {"colour in mode 2", ColourInMode(2), ColourSegment, 1, 0},
      {"under a multitasker", WithMultitasker(), ShadowSegment, 0, 1},
  };
  for (const Path& path : paths) {
    SCOPED_TRACE(path.name);
    ResetMachine(path.config);
    InitVideo();
    EXPECT_EQ(VideoSegment, path.segment);
    EXPECT_EQ(SnowCheck, path.snow);
    EXPECT_EQ(ShadowBuffer, path.shadow);
    EXPECT_EQ(UnderlineAttr, 0x0100) << "the attribute words stay as they start";
  }
}

TEST(InitVideo, ReadsTheCursor) {
  MachineConfig config;
  config.cursorRow = 17;
  config.cursorCol = 42;
  ResetMachine(config);
  InitVideo();
  EXPECT_EQ(CursorRow, 17);
  EXPECT_EQ(CursorCol, 42);
}

// The second InitVideo must not fall back to the adapter's own segment, or later output would miss
// the buffer the multitasker shows. The cell written at offset 0 has to turn up on the visible
// screen, character byte first.
TEST(InitVideo, AMultitaskersScreenIsKeptForGood) {
  ResetMachine(WithMultitasker());
  InitVideo();
  InitVideo();
  EXPECT_EQ(VideoSegment, ShadowSegment);
  FillCells(0, 1, 0x0741);
  EXPECT_EQ(HostVisibleScreen()[0], 'A');
}

TEST(RetraceWait, EveryCellOfAColourScreenWaitsAndNothingElseDoes) {
  struct Case {
    const char* name;
    MachineConfig config;
    // Waits expected for each cell, used as a factor: a 7-cell restore costs 7 on the colour
    // machine and 0 on the others.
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
    // The counter runs on through the test, so each operation is measured as the difference from a
    // reading taken just before it.
    uint32_t before = HostRetraceWaits();
    FillRows(0, 0, 0x0720);
    EXPECT_EQ(HostRetraceWaits() - before, 80 * c.perCell);
    before = HostRetraceWaits();
    // Reading from the screen has to wait as writing does. The differing lengths, 5 here and 7 for
    // the restore, tie the count to the cells moved.
    SaveArea(2, 0, -1, 5, buffer.data());
    EXPECT_EQ(HostRetraceWaits() - before, 5 * c.perCell);
    before = HostRetraceWaits();
    RestoreArea(2, 0, -1, 7, buffer.data());
    EXPECT_EQ(HostRetraceWaits() - before, 7 * c.perCell);
    before = HostRetraceWaits();
    // Whether to wait depends on where the pointers lead and not on SnowCheck alone: even on the
    // colour machine this copy must add nothing.
    CopyCells(buffer.data(), other.data(), 80);  // program memory on both sides
    EXPECT_EQ(HostRetraceWaits(), before);
  }
}

TEST(RetraceWait, ACopyBetweenTwoPlacesOnTheScreenWaitsOnBothSides) {
  StartMachine();
  // Checked first, because without snow checking there would be no waits to count below.
  ASSERT_EQ(SnowCheck, 1);
  FillCells(0, 3, 0x1F41);
  uint32_t before = HostRetraceWaits();
  // Offset 160 is the start of row 1 (80 cells of two bytes). Three cells, each with one wait to
  // read and one to write, make 6, and Cell(1, 2) is the last one copied.
  CopyCells(HostMemoryPointer(VideoSegment, 0, 6), HostMemoryPointer(VideoSegment, 160, 6), 3);
  EXPECT_EQ(HostRetraceWaits() - before, 6u);
  EXPECT_EQ(Cell(1, 2), 0x1F41);
}

}  // namespace
