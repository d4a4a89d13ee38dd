// With screen output switched off, messages go through DOS to standard output.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "menus/MessageBox.h"
#include "menus/ProgramExit.h"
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

struct Outcome {
  std::string output;  // what reached standard output
  int exitCode;        // -1 when the call returned
};

// Runs the call with standard output sent to a real file.
Outcome RunCapturingOutput(const std::function<void()>& call) {
  // mkstemp writes the real name over the X characters in place, so the path can be used
  // afterwards to remove the file.
  std::string path = ::testing::TempDir() + "/screen-off-XXXXXX";
  int file = mkstemp(path.data());
  EXPECT_GE(file, 0);
  // Text still buffered from earlier output must leave now, or it would end up in the file and be
  // taken for the call's output.
  std::fflush(stdout);
  int savedStdout = dup(STDOUT_FILENO);
  dup2(file, STDOUT_FILENO);
  Outcome outcome{"", -1};
  try {
    call();
  } catch (const HostExitException& exit) {
    outcome.exitCode = exit.code;
  }
  // The call's buffered text has to be flushed while standard output still refers to the file;
  // only then is the saved descriptor put back.
  std::fflush(stdout);
  dup2(savedStdout, STDOUT_FILENO);
  close(savedStdout);
  // The duplicated descriptor shares its file position, which stands at the end after the writing,
  // so reading must first go back to the start.
  lseek(file, 0, SEEK_SET);
  char buffer[512];
  for (ssize_t got; (got = read(file, buffer, sizeof buffer)) > 0;) outcome.output.append(buffer, size_t(got));
  close(file);
  unlink(path.c_str());
  return outcome;
}

int HookCalls;

class ScreenOffTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartMachine();
    FillPattern();
    before = Snapshot();
    HookCalls = 0;
    ExitHook = [] { ++HookCalls; };
    // Output is switched off only after the pattern is drawn and captured, so any later change to
    // the screen is the call's own.
    ScreenOff = 1;
  }
  // The switch is shared by the whole program and would otherwise stay on for the tests that
  // follow.
  void TearDown() override { ScreenOff = 0; }

  Screen before;
};

TEST_F(ScreenOffTest, AnErrorIsWrittenToStandardOutputAndEndsTheProgram) {
  // Both error forms must behave alike here. The hook counter is reset on each pass, so that each
  // call must run the exit hook once.
  for (auto box : {ErrorBox, ErrorBoxNextKey}) {
    HookCalls = 0;
    Outcome outcome = RunCapturingOutput([box] { box("Cannot open %s", "KVUSERS.DAT"); });
    EXPECT_EQ(outcome.output, "Cannot open KVUSERS.DAT");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(HookCalls, 1);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_TRUE(HeadlessBeeps().empty());
  }
}

TEST_F(ScreenOffTest, TheTextIsCutAt80CharactersAndShowsNoControlBytes) {
  std::string path = "\x1b[2J" + std::string(200, 'p');
  Outcome outcome = RunCapturingOutput([&] { ErrorBox("Cannot open %s", path.c_str()); });
  // The escape byte becomes one question mark, so the length is unchanged: 12 characters of
  // opening words and 4 of the sequence leave room for 64 letters p.
  std::string expected = ("Cannot open ?[2J" + std::string(200, 'p')).substr(0, 80);
  EXPECT_EQ(outcome.output, expected);
  EXPECT_EQ(outcome.exitCode, 1);
}

TEST_F(ScreenOffTest, TheWarningFormReturnsAtOnceShowingNothing) {
  // No key is read: the script is empty, so a read would fail the test.
  Outcome outcome = RunCapturingOutput([] {
    EXPECT_EQ(WarningBox("Check %s", "A:"), 0);
    EXPECT_EQ(WarningBoxNextKey("Check %s", "A:"), 0);
  });
  EXPECT_EQ(outcome.output, "");
  // The value -1 shows that both calls returned, unlike the error forms, which end the program.
  EXPECT_EQ(outcome.exitCode, -1);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(HookCalls, 0);
}

TEST_F(ScreenOffTest, ProgramErrorEndsThroughTheMessageWithStatusOne) {
  Outcome outcome = RunCapturingOutput([] { ProgramError(0x0301, 0x0010); });
  // Both numbers are shown as four hexadecimal digits with leading zeros, the second in
  // parentheses.
  EXPECT_EQ(outcome.output, "Program error 0301 (0010)");
  EXPECT_EQ(outcome.exitCode, 1);
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace
