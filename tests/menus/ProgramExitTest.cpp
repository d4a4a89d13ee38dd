// Ending the program, with and without the exit hook, and the internal-error report.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menus/ProgramExit.h"
#include "platform/core/Dos.h"
#include "platform/headless/Headless.h"
#include "screen/DosServices.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"

using namespace headless_screen;
using namespace keys;

namespace {

int ExitCodeOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const HostExitException& exit) {
    return exit.code;
  }
  ADD_FAILURE() << "the program did not end";
  return -1;
}

int HookCalls;
int16_t CursorRowSeenByHook;

class ProgramExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartMachine();
    RestoreVideoAtExit = 0;
    HookCalls = 0;
  }
  void TearDown() override { RestoreVideoAtExit = 0; }
};

TEST_F(ProgramExitTest, EndsWithTheCodeAndCallsNothingWithoutAHook) {
  FillPattern();
  Screen before = Snapshot();
  EXPECT_EQ(ExitCodeOf([] { ProgramExit(0); }), 0);
  EXPECT_EQ(ExitCodeOf([] { ProgramExit(255); }), 255);
  EXPECT_EQ(Snapshot(), before) << "the screen is not touched";
}

TEST_F(ProgramExitTest, RunsTheExitHookOnTheWayOut) {
  ExitHook = [] { ++HookCalls; };
  EXPECT_EQ(ExitCodeOf([] { ProgramExit(3); }), 3);
  EXPECT_EQ(HookCalls, 1);
}

TEST_F(ProgramExitTest, TheBreakHandlersHookPutsTheVectorBack) {
  InterruptVector original = [](InterruptFrame&) {};
  DosSetVector(BreakInterrupt, original);
  InstallBreakHandler();
  EXPECT_NE(DosGetVector(BreakInterrupt), original);
  EXPECT_EQ(ExitCodeOf([] { ProgramExit(0); }), 0);
  EXPECT_EQ(DosGetVector(BreakInterrupt), original);
}

TEST_F(ProgramExitTest, RestoresTheVideoModeBeforeTheHookWhenAsked) {
  SetCursor(7, 9);
  ExitHook = [] { CursorRowSeenByHook = CursorRow; };
  CursorRowSeenByHook = -1;
  RestoreVideoAtExit = 1;
  EXPECT_EQ(ExitCodeOf([] { ProgramExit(0); }), 0);
  EXPECT_EQ(CursorRowSeenByHook, 0) << "setting the start-up mode homes the cursor";
}

TEST_F(ProgramExitTest, ProgramErrorReportsOnTheBottomRowAndEndsWithZero) {
  FillPattern();
  SetTextAttr(0x4E00);
  Screen before = Snapshot();
  ExitHook = [] { ++HookCalls; };
  EXPECT_EQ(ExitCodeOf([] { ProgramError(0x0301, 0x0010); }), 0);
  std::string expected = "Program error 0301 (0010)";
  expected.resize(80, ' ');
  EXPECT_EQ(Text(24), expected);
  for (int col = 0; col < 80; ++col) EXPECT_EQ(Attr(24, col), 0x07) << col;
  Screen now = Snapshot();
  for (int i = 0; i < 24 * 80; ++i) EXPECT_EQ(now[i], before[i]) << i;
  EXPECT_EQ(HookCalls, 1);
}

TEST_F(ProgramExitTest, ProgramErrorShowsFourLowerCaseHexDigits) {
  EXPECT_EQ(ExitCodeOf([] { ProgramError(0xABCD, 0x0F); }), 0);
  EXPECT_EQ(Text(24, 0, 26), "Program error abcd (000f)  ");
}

}  // namespace
