// The interrupt handlers, the speaker tone and the delay.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Backend.h"
#include "platform/core/Dos.h"
#include "platform/core/Ports.h"
#include "platform/headless/Headless.h"
#include "screen/Delay.h"
#include "screen/Handlers.h"
#include "screen/Keyboard.h"
#include "screen/Speaker.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"

using namespace headless_screen;

namespace {

class DosServices : public ::testing::Test {
 protected:
  void SetUp() override {
    StartMachine();
    // Cleared so that the values checked after InstallBreakHandler can only have come from it.
    ExitHook = nullptr;
    SavedBreakVector = nullptr;
  }
};

// The handler returns no key itself: it sets ForceEsc, and the poll after that answers with
// BiosEsc.
TEST_F(DosServices, CtrlBreakTurnsIntoEscUntilTheVectorIsRestored) {
  InterruptVector original = DosGetVector(BreakInterrupt);
  ASSERT_NE(original, nullptr);
  InstallBreakHandler();
  EXPECT_EQ(ExitHook, &RestoreBreakHandler);
  EXPECT_EQ(SavedBreakVector, original);
  EXPECT_EQ(DosGetVector(BreakInterrupt), &BreakHandler);

  HeadlessScript({headless::Break()});
  EXPECT_EQ(PollKey(), 0);  // the break arrives while the keyboard is looked at
  EXPECT_EQ(ForceEsc, 1);
  EXPECT_EQ(PollKey(), BiosEsc);
  FlushKeyboard();
  EXPECT_EQ(PollKey(), 0);

  // Called through the pointer, as the program's exit would do it. The second break then reaches
  // the original vector, so ForceEsc stays 0.
  ExitHook();
  EXPECT_EQ(DosGetVector(BreakInterrupt), original);
  HeadlessScript({headless::Break()});
  EXPECT_EQ(PollKey(), 0);
  EXPECT_EQ(ForceEsc, 0);
}

// Starting from AX 0x1234, DOS 2 gets 0xFF in AL, the carry flag (bit 0) set and a request to
// leave DOS. From DOS 3 on, AL = 3 tells DOS itself to fail the call, so the flags stay as they
// were. AH is kept in both cases.
TEST_F(DosServices, CriticalErrorsFailTheCallOnEveryDosVersion) {
  struct Case {
    uint8_t major;
    uint16_t ax, flags;
    bool leaveDos;
  };
  const Case cases[] = {
      {2, 0x12FF, 0x0201, true},
      {3, 0x1203, 0x0200, false},
      {5, 0x1203, 0x0200, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.major));
    MachineConfig config;
    config.version = {c.major, 0};
    // The machine is started anew for each version, before the install, because the handler's
    // answer depends on the version found.
    HeadlessStart(config);
    InstallCriticalErrorHandler();
    EXPECT_EQ(DosMajorVersion, c.major);
    EXPECT_EQ(DosGetVector(CriticalErrorInterrupt), &CriticalErrorHandler);
    InterruptFrame frame;
    frame.ax = 0x1234;
    frame.flags = 0x0200;
    CriticalErrorHandler(frame);
    EXPECT_EQ(frame.ax, c.ax);
    EXPECT_EQ(frame.flags, c.flags);
    EXPECT_EQ(frame.leaveDos, c.leaveDos);
  }
}

// A low byte of 0 counts as 256, so both 256 and 0 give 256 units, while 0x0102 gives 2.
TEST_F(DosServices, BeepCountsOnlyTheLowByteOfItsLength) {
  for (uint16_t units : {1, 255, 256, 0, 0x0102}) Beep(units);
  EXPECT_EQ(HeadlessBeeps(), (std::vector<uint16_t>{1, 255, 256, 256, 2}));
  EXPECT_EQ(HostInPort(SpeakerPort) & 3, 0);  // the speaker is off again
}

struct DelayCase {
  uint8_t minute, second, hundredths;
  uint16_t ticks;
  uint8_t endHour, endMinute, endSecond;
};

// No key comes: the wait runs its full length.
TEST_F(DosServices, DelayWaitsUntilTheClockHasMovedOnThatManySeconds) {
  // Eighteen ticks count as one second and the remainder is dropped: 65535 / 18 = 3640 seconds,
  // which takes 12:00:00 to 13:00:40. Only changes of the second are counted, so a start at 10.95
  // ends at 11 after a few hundredths.
  const DelayCase cases[] = {
      {59, 59, 0, 18, 13, 0, 0},    // across the full hour
      {30, 10, 95, 18, 12, 30, 11}, // ends as soon as the second changes
      {30, 10, 50, 36, 12, 30, 12},
      {0, 0, 0, 65535, 13, 0, 40},  // longer than an hour
  };
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(c.ticks);
    HeadlessStart();
    HeadlessSetClock(12, c.minute, c.second, c.hundredths);
    // Far more ticks than the longest case uses, so the script can't run out during a wait.
    HeadlessScript({headless::Ticks(1000000)});
    DelayUntilKey(c.ticks);
    DosTime end = HeadlessClock();
    EXPECT_EQ(end.hour, c.endHour);
    EXPECT_EQ(end.minute, c.endMinute);
    EXPECT_EQ(end.second, c.endSecond);
    // A clock tick is about 5.5 hundredths of a second, so the change is noticed before hundredth
    // 6.
    EXPECT_LT(end.hundredths, 6);  // one tick past the change at most
  }
}

TEST_F(DosServices, DelayBelowOneSecondDoesNotWait) {
  // 17 is the largest value that still divides down to zero seconds.
  for (uint16_t ticks : {0, 1, 17}) {
    uint32_t waits = HeadlessWaits();
    DelayUntilKey(ticks);  // the script is empty: a wait would throw
    EXPECT_EQ(HeadlessWaits(), waits);
  }
}

}  // namespace
