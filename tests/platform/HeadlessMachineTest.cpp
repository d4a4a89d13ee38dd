// The shared machine state and the headless backend's script and clock.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Backend.h"
#include "platform/core/Bios.h"
#include "platform/core/Dos.h"
#include "platform/core/Heap.h"
#include "platform/core/Memory.h"
#include "platform/headless/Headless.h"
#include "support/Keys.h"

// HostMemoryPointer answers null both for a segment that this machine lacks and for a range that
// does not fit whole: two bytes from the last byte of the screen are refused, though the first of
// them exists.
TEST(MemoryMap, OnlyFittedAdaptersAreMapped) {
  MachineConfig mono;
  mono.monoAdapter = true;
  mono.colourAdapter = false;
  mono.startMode = 7;
  HeadlessStart(mono);
  EXPECT_NE(HostMemoryPointer(MonoSegment, 0, ScreenBytes), nullptr);
  EXPECT_EQ(HostMemoryPointer(ColourSegment, 0, 2), nullptr);
  EXPECT_EQ(HostMemoryPointer(MonoSegment, ScreenBytes - 1, 2), nullptr);  // runs off the end
  EXPECT_EQ(HostMemoryPointer(ShadowSegment, 0, 2), nullptr);
  uint8_t* equipment = HostMemoryPointer(BiosDataSegment, EquipmentWordOffset, 2);
  ASSERT_NE(equipment, nullptr);
  // Both display bits set in the BIOS equipment word mean a monochrome adapter.
  EXPECT_EQ(equipment[0] & 0x30, 0x30);
  // The way back from a pointer: one inside a mapped segment gives that segment, and memory of the
  // program's own gives 0.
  EXPECT_EQ(HostSegmentOf(HostMemoryPointer(MonoSegment, 10, 2)), MonoSegment);
  int local = 0;
  EXPECT_EQ(HostSegmentOf(&local), 0);
}

TEST(MemoryMap, MultitaskerSuppliesItsOwnScreen) {
  MachineConfig config;
  config.multitasker = true;
  HeadlessStart(config);
  // The same arguments answer 0xFF on the plain machine below, so any other answer shows that a
  // multitasker is there.
  EXPECT_NE(DosSetDate(1, 0x4445, 0x5351), 0xFF);
  EXPECT_EQ(HostVisibleScreen(), HostMemoryPointer(ColourSegment, 0, ScreenBytes));
  // Asking for the buffer is what moves the visible screen: before this call it is still the
  // colour adapter's memory, and after it the shadow segment.
  EXPECT_EQ(BiosGetVideoBuffer(ColourSegment), ShadowSegment);
  EXPECT_EQ(HostVisibleScreen(), HostMemoryPointer(ShadowSegment, 0, ScreenBytes));
  HeadlessStart();
  EXPECT_EQ(DosSetDate(1, 0x4445, 0x5351), 0xFF);
  EXPECT_EQ(BiosGetVideoBuffer(ColourSegment), ColourSegment);
}

// A key without a character takes two reads, 0 and then its scan code, so F1 arrives as 0 and
// 0x3B. Reading past the end of the script throws HeadlessStuck where a real machine would wait
// for ever.
TEST(HeadlessScript, ConsoleInputSplitsExtendedKeys) {
  HeadlessStart();
  HeadlessScript({headless::Key(keys::Typed('a')), headless::Key(keys::F1), headless::Key(keys::Esc)});
  EXPECT_EQ(DosConsoleInput(), 'a');
  EXPECT_EQ(DosConsoleInput(), 0);
  EXPECT_EQ(DosConsoleInput(), 0x3B);
  EXPECT_EQ(DosConsoleInput(), 0x1B);
  EXPECT_THROW(DosConsoleInput(), HeadlessStuck);
}

// Each DosIdle uses up one of the two ticks. The step after them does not run when the last tick
// ends but at the next look at the keyboard, which is why ran is still 0 after the second wait.
TEST(HeadlessScript, TicksHoldKeysBackUntilTheProgramHasWaited) {
  HeadlessStart();
  int ran = 0;
  HeadlessScript({headless::Ticks(2), headless::Do([&] { ++ran; }), headless::Key(keys::Enter)});
  EXPECT_FALSE(BiosKeyAvailable());
  DosIdle();
  EXPECT_FALSE(BiosKeyAvailable());
  DosIdle();
  EXPECT_EQ(ran, 0);
  EXPECT_TRUE(BiosKeyAvailable());
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(BiosReadKey(), keys::Enter);
  // Only the two DosIdle calls count; polling for a key and reading it add no wait.
  EXPECT_EQ(HeadlessWaits(), 2u);
  EXPECT_THROW(DosIdle(), HeadlessStuck);
}

// Keys 0x1E00 + i, as many as asked.
std::vector<HeadlessEvent> NumberedKeys(int count) {
  std::vector<HeadlessEvent> keys;
  for (int i = 0; i < count; ++i) keys.push_back(headless::Key(uint16_t(0x1E00 + i)));
  return keys;
}

TEST(BiosKeyBuffer, HoldsFifteenKeysInOrderAndDropsTheRestWithOneBeepABurst) {
  HeadlessStart();
  for (int i = 0; i < 10; ++i) HostKeyArrived(uint16_t(0x1E00 + i));
  for (int i = 0; i < 7; ++i) EXPECT_EQ(HostTakeKey(), 0x1E00 + i);
  // The buffer runs round its end: 3 left, 12 more fit, 2 are dropped.
  for (int i = 10; i < 24; ++i) HostKeyArrived(uint16_t(0x1E00 + i));
  EXPECT_EQ(HeadlessBeeps().size(), 1u);
  // A burst goes on while keys keep being dropped less than half a second
  // apart; one after a longer pause rings again.
  struct Drop {
    uint8_t hundredths;
    size_t beeps;
  };
  // The drop at 99 comes 59 hundredths after the one at 40 but only 19 after the one at 80, and
  // stays silent: the pause is measured from the latest drop, not from the first.
  for (Drop drop : {Drop{40, 1}, Drop{80, 1}, Drop{99, 1}}) {
    HeadlessSetClock(12, 0, 0, drop.hundredths);
    HostKeyArrived(0x2D78);
    EXPECT_EQ(HeadlessBeeps().size(), drop.beeps) << int(drop.hundredths);
  }
  // This is 51 hundredths after the last drop at 0.99 seconds, just over the half second, so a new
  // burst begins.
  HeadlessSetClock(12, 0, 1, 50);
  HostKeyArrived(0x2D78);
  EXPECT_EQ(HeadlessBeeps().size(), 2u);
  // The fifteen that were kept are 7 to 21; neither 22 and 23 nor any later drop got in.
  for (int i = 7; i < 22; ++i) EXPECT_EQ(BiosReadKey(), 0x1E00 + i);
  EXPECT_FALSE(HostKeyWaiting());
  EXPECT_EQ(HostTakeKey(), 0);
  HeadlessStart();
  HostKeyArrived(keys::Esc);
  HeadlessStart();
  EXPECT_FALSE(HostKeyWaiting()) << "a new machine starts with an empty buffer";
}

TEST(BiosKeyBuffer, AnEscThatFindsItFullEmptiesItAndIsQueued) {
  HeadlessStart();
  HeadlessScript(NumberedKeys(20));
  // A second script is added behind the first, so the Esc finds fifteen keys waiting. It clears
  // them without a beep of its own, and the key after it has room again.
  HeadlessScript({headless::Key(keys::Esc), headless::Key(0x2D78)});
  DosIdle();  // all 22 are typed during this wait: 5 find no room, then the Esc
  EXPECT_EQ(HeadlessBeeps().size(), 1u);
  EXPECT_EQ(BiosReadKey(), keys::Esc);
  EXPECT_EQ(BiosReadKey(), 0x2D78);
  EXPECT_FALSE(HostKeyWaiting());

  // Below the top an Esc is a key like any other.
  HeadlessStart();
  HeadlessScript(NumberedKeys(3));
  HeadlessScript({headless::Key(keys::Esc)});
  DosIdle();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(BiosReadKey(), 0x1E00 + i);
  EXPECT_EQ(BiosReadKey(), keys::Esc);
  EXPECT_TRUE(HeadlessBeeps().empty());

  // A program that reads as the keys come never loses one.
  HeadlessStart();
  // Forty keys are far more than fit, so a read must not let the whole script in at once, as the
  // wait in DosIdle does above.
  HeadlessScript(NumberedKeys(40));
  for (int i = 0; i < 40; ++i) EXPECT_EQ(BiosReadKey(), 0x1E00 + i);
  EXPECT_TRUE(HeadlessBeeps().empty());
}

TEST(HeadlessScript, BreakEmptiesTheBufferCallsTheVectorAndQueuesNothing) {
  HeadlessStart();
  // Static because the handler is a lambda without captures, which cannot reach an ordinary local.
  // It is set to 0 separately since a static keeps its value if the test is repeated in one
  // process.
  static int breaks;
  breaks = 0;
  DosSetVector(BreakInterrupt, [](InterruptFrame&) { ++breaks; });
  HeadlessScript({headless::Break()});
  // Polling is what carries out the scripted break, and the poll itself still reports no key.
  EXPECT_FALSE(BiosKeyAvailable());
  EXPECT_EQ(breaks, 1);
  // As on the PC, what was typed ahead of Ctrl-Break goes with it.
  HostKeyArrived(keys::Typed('a'));
  HostKeyArrived(keys::F1);
  HostCtrlBreak();
  EXPECT_EQ(breaks, 2);
  EXPECT_FALSE(BiosKeyAvailable());
}

// A timer tick is about 55 ms, so one wait from 23:59:59.99 passes midnight and every field starts
// again at 0.
TEST(HeadlessClock, AdvancesATickPerWaitAndWrapsAtMidnight) {
  HeadlessStart();
  HeadlessSetClock(23, 59, 59, 99);
  HeadlessScript({headless::Ticks(1)});
  DosIdle();
  DosTime time{};
  DosGetTime(&time);
  EXPECT_EQ(time.hour, 0);
  EXPECT_EQ(time.minute, 0);
  EXPECT_EQ(time.second, 0);
}

// DosExit throws instead of ending the process, so the test program lives on and can check the
// exit code.
TEST(HeadlessExit, ProcessEndIsAnException) {
  HeadlessStart();
  try {
    DosExit(3);
    FAIL();
  } catch (const HostExitException& e) {
    EXPECT_EQ(e.code, 3);
  }
}

// The argument is how many allocations still succeed: with 1 the first works and the second gives
// null. Starting a new machine lifts the limit.
TEST(HostHeap, CanBeMadeToFail) {
  HeadlessStart();
  HeadlessFailAllocations(1);
  void* first = HostAlloc(10);
  EXPECT_NE(first, nullptr);
  EXPECT_EQ(HostAlloc(10), nullptr);
  HostFree(first);
  HeadlessStart();
  void* again = HostAlloc(10);
  EXPECT_NE(again, nullptr);
  HostFree(again);
}
