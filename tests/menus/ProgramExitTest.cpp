// Ending the program, with and without the exit hook.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "menus/ProgramExit.h"
#include "platform/core/Dos.h"
#include "platform/headless/Headless.h"
#include "screen/Handlers.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"

using namespace headless_screen;
using namespace keys;

namespace {

// On the headless machine the end of the program arrives as an exception, which lets a test carry
// on and read the exit code. A call that returns normally is recorded as a failure.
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

class ProgramExitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartMachine();
    // The counter outlives each test, so it starts again from zero here.
    HookCalls = 0;
  }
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
  // A handler of the test's own gives the vector a known value to compare with. It must be set
  // before the break handler is installed, which saves what it finds and puts it back through the
  // exit hook.
  InterruptVector original = [](InterruptFrame&) {};
  DosSetVector(BreakInterrupt, original);
  InstallBreakHandler();
  EXPECT_NE(DosGetVector(BreakInterrupt), original);
  EXPECT_EQ(ExitCodeOf([] { ProgramExit(0); }), 0);
  EXPECT_EQ(DosGetVector(BreakInterrupt), original);
}

}  // namespace
