// The installed kvusers on a pseudo-terminal under signals, hang-ups,
// suspension, resizing and Ctrl-C: it ends only where it waits, gives the
// terminal back, and leaves the user file whole.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/Installation.h"
#include "support/PtyTerminal.h"

using namespace e2e;

namespace {

// Where the program waits when the signal comes.
enum class Place { Menu, Status, PickList, MessageBox };
// How it comes: a signal sent to the program, or the terminal closed.
enum class Ending { Terminate, HangUpSignal, TerminalClosed };

struct EndingCase {
  Place place;
  Ending ending;
};

std::string Name(const testing::TestParamInfo<EndingCase>& info) {
  static const char* const places[] = {"Menu", "Status", "PickList", "MessageBox"};
  static const char* const endings[] = {"Sigterm", "Sighup", "HangUp"};
  return std::string(places[int(info.param.place)]) + endings[int(info.param.ending)];
}

class Endings : public testing::TestWithParam<EndingCase> {
 protected:
  // 1001 free, 1002 in use, 2001 free; a pack 2000-2002 in drive A.
  void SetUp() override {
    inst.MakeUserFile({"1001", "1002", "2001"});
    inst.Claim("ALICE", "1002");
    inst.Station({"disk", inst.Disk(), "2000", "3"});
  }

  // Brings the program to place and waits until it is shown.
  testing::AssertionResult GoTo(PtyTerminal& term, Place place) {
    testing::AssertionResult menu = WaitForMenu(term, 0);
    if (!menu) return menu;
    switch (place) {
      case Place::Menu:
        return menu;
      case Place::Status:
        return ShowStatusOfSeat1001(term);
      case Place::PickList:
        term.Send("u");
        return term.WaitForText(6, 1, "│ 1002 │");
      case Place::MessageBox:
        // Add appends 2000, then waits on a message for 2001: 2002 is not added yet.
        term.Send("a");
        if (auto prompt = term.WaitForText(2, 2, "Enter drive letter"); !prompt) return prompt;
        term.Send("a\r");
        return term.WaitForRows({"User already exists"}, 24);
    }
    return testing::AssertionFailure() << "no such place";
  }

  Installation inst;
};

TEST_P(Endings, EndWithTheSignalsStatusAndLeaveTheTerminalAndFileWhole) {
  const EndingCase& c = GetParam();
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(GoTo(term, c.place));
  // Whatever the program wrote before it came to wait is in the file now.
  std::vector<uint8_t> before = inst.UserFileBytes();

  int signal = c.ending == Ending::Terminate ? SIGTERM : SIGHUP;
  if (c.ending == Ending::TerminalClosed) {
    term.HangUp();
  } else {
    term.Signal(signal);
  }
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 128 + signal));
  if (c.ending != Ending::TerminalClosed) {
    EXPECT_TRUE(GivenBack(term));
  }

  EXPECT_EQ(inst.UserFileBytes(), before);
  std::string expected =
      "0\t1001\tfree\t\n"
      "1\t1002\tin use\tALICE\n"
      "2\t2001\tfree\t\n";
  expected = c.place == Place::MessageBox ? "head 01 0A count 4\n" + expected + "3\t2000\tfree\t\n"
                                           : "head 01 0A count 3\n" + expected;
  EXPECT_EQ(inst.List(), expected);
}

std::vector<EndingCase> EveryPlaceAndEnding() {
  std::vector<EndingCase> cases;
  for (Place place : {Place::Menu, Place::Status, Place::PickList, Place::MessageBox})
    for (Ending ending : {Ending::Terminate, Ending::HangUpSignal, Ending::TerminalClosed})
      cases.push_back({place, ending});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(PlacesAndSignals, Endings, testing::ValuesIn(EveryPlaceAndEnding()), Name);

TEST(TerminalEvents, CtrlZGivesTheTerminalBackAndTheScreenComesBackOnContinue) {
  Installation inst;
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  ScreenImage menu = Image(term);

  // The program's process group has no shell to stop it for, so the stop
  // itself is skipped: the terminal is given back and taken again at once.
  size_t before = term.Output().size();
  term.Send(ptykeys::CtrlZ);
  ASSERT_TRUE(term.WaitFor("the alternate screen left and taken again", [&] {
    size_t left = term.Output().find("\x1b[?1049l", before);
    return left != std::string::npos && term.Output().find("\x1b[?1049h", left) != std::string::npos;
  }));
  EXPECT_TRUE(WaitForScreen(term, menu));

  // Continued, as after `fg`: everything is drawn again.
  before = term.Output().size();
  term.Signal(SIGCONT);
  ASSERT_TRUE(term.WaitFor("the whole screen sent again", [&] {
    return term.Output().find("K&V User Management Program", before) != std::string::npos;
  }));
  EXPECT_TRUE(WaitForScreen(term, menu));
  EXPECT_TRUE(term.AltScreen());
  EXPECT_FALSE(term.CursorVisible());

  term.Send(ptykeys::Right);
  EXPECT_TRUE(WaitForMenu(term, 1));
}

// Under an interactive shell, kvusers run by another program (sh -c here,
// as make or a script runs it): Ctrl-Z stops the whole job, so the shell
// reports it stopped and takes the terminal back, and fg brings the screen
// back as it was.
TEST(TerminalEvents, CtrlZUnderAnotherProgramStopsTheJobAndFgBringsTheScreenBack) {
  Installation inst;
  PtyOptions options = inst.Options();
  const std::string program = options.args[0];
  options.args = {"/bin/bash", "--norc", "--noprofile", "-i"};
  options.env["PS1"] = "kv-shell$ ";
  options.waitForMarkers = false;  // the shell writes none
  PtyTerminal term(options);
  auto shownSince = [&](size_t offset, const std::vector<std::string>& texts) {
    for (const std::string& text : texts)
      if ((offset = term.Output().find(text, offset)) == std::string::npos) return false;
    return true;
  };
  ASSERT_TRUE(term.WaitFor("the prompt", [&] { return shownSince(0, {"kv-shell$ "}); }));
  // The script's own output after kvusers ends; its echo reads differently.
  term.Send("sh -c '\"$0\"; echo kv-$((6 * 7))' " + program + "\r");
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send(ptykeys::Right);
  ASSERT_TRUE(WaitForMenu(term, 1));
  const ScreenImage menu = Image(term);

  size_t before = term.Output().size();
  term.Send(ptykeys::CtrlZ);
  ASSERT_TRUE(term.WaitFor("the shell's report of the stopped job, then its prompt",
                           [&] { return shownSince(before, {"Stopped", "kv-shell$ "}); }));
  EXPECT_FALSE(term.AltScreen());
  // Given back before the stop: the shell's prompt sets modes of its own.
  const std::string beforeStop = term.Output().substr(before, term.Output().find("Stopped", before) - before);
  EXPECT_NE(beforeStop.find("\x1b[?1049l"), std::string::npos) << "the alternate screen was not left";
  EXPECT_NE(beforeStop.find("\x1b[?2004l"), std::string::npos) << "bracketed paste was not cleared";

  term.Send("fg\r");
  EXPECT_TRUE(WaitForScreen(term, menu));
  EXPECT_TRUE(term.AltScreen());
  EXPECT_TRUE(term.BracketedPaste());
  term.Send(ptykeys::Right);
  EXPECT_TRUE(WaitForMenu(term, 2));
  before = term.Output().size();
  term.Send("e");
  EXPECT_TRUE(term.WaitFor("the script going on after kvusers", [&] { return shownSince(before, {"kv-42"}); }));
  term.Send("exit\r");
  int status = 0;
  EXPECT_TRUE(term.WaitForExit(&status));
}

// Keys typed while the notice hides the screen would act unseen: Delete
// from drive A, say, or Exit. They ring the bell once and are gone.
TEST(TerminalEvents, ASmallTerminalShowsTheNoticeAndTakesNoKeys) {
  Installation inst;
  inst.MakeUserFile({"2000", "2001"});
  inst.Station({"disk", inst.Disk(), "2000", "2"});
  const std::vector<uint8_t> before = inst.UserFileBytes();
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send(ptykeys::Right);
  ASSERT_TRUE(WaitForMenu(term, 1));
  const ScreenImage menu = Image(term);
  const struct {
    int rows, columns;
    std::vector<std::string> notice;  // its first rows, wrapped to the width
  } tooSmall[] = {
      {24, 80, {"The screen needs a terminal of 80x25; this one is 80x24."}},
      {25, 79, {"The screen needs a terminal of 80x25; this one is 79x25."}},
      {10, 40, {"The screen needs a terminal of 80x25;", "this one is 40x10."}},
  };
  for (const auto& size : tooSmall) {
    term.Resize(size.rows, size.columns);
    ASSERT_TRUE(term.WaitForRows(size.notice));
  }
  term.Send("da\re");
  ASSERT_TRUE(term.WaitFor("one bell", [&] { return term.Bells() == 1; }));
  term.Resize(25, 80);
  EXPECT_TRUE(WaitForScreen(term, menu));
  term.Send(ptykeys::Right);  // the first key the program sees
  EXPECT_TRUE(WaitForMenu(term, 2));
  term.Resize(30, 100);  // larger: the screen at the top left, drawn again for the new size
  ASSERT_TRUE(term.WaitForFlush());
  EXPECT_TRUE(WaitForMenu(term, 2));
  EXPECT_EQ(term.RowText(25), "");
  EXPECT_EQ(term.Text(0, 80, 99), std::string(20, ' '));
  EXPECT_EQ(term.Bells(), 1);
  EXPECT_FALSE(term.Exited());
  EXPECT_EQ(inst.UserFileBytes(), before);
}

// Status is shown and stays, reading the file again: a workstation's claim
// of 1001 as `user` shows within a few passes.
testing::AssertionResult StatusRefreshes(PtyTerminal& term, const Installation& inst, const std::string& user) {
  term.Send("s");
  if (auto shown = term.WaitForText(5, 2, "       1001   "); !shown) return shown;
  inst.Claim(user, "1001");
  auto refreshed = term.WaitForText(5, 16, user, PtyTerminal::Millis{30000});
  inst.Station({"release", inst.UserFile(), "1001"});
  return refreshed;
}

TEST(TerminalEvents, CtrlCLeavesTheStatusDisplayOnce) {
  Installation inst;
  inst.MakeUserFile({"1001"});
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  ASSERT_TRUE(ShowStatusOfSeat1001(term));
  term.Send(ptykeys::CtrlC);
  ASSERT_TRUE(WaitForMenu(term, 3));
  EXPECT_TRUE(StatusRefreshes(term, inst, "CAROL"));
  term.Send(ptykeys::CtrlC);
  EXPECT_TRUE(WaitForMenu(term, 3));
  EXPECT_TRUE(StatusRefreshes(term, inst, "DAVE"));
  EXPECT_EQ(term.Bells(), 0);
}

TEST(TerminalEvents, CtrlCAtTheMenuChangesNothing) {
  Installation inst;
  inst.MakeUserFile({"1001"});
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  ScreenImage menu = Image(term);
  term.Send(ptykeys::CtrlC);
  ASSERT_TRUE(term.WaitForFlush());  // the program has taken it and waits again
  EXPECT_TRUE(SameScreen(menu, Image(term)));
  EXPECT_FALSE(term.Exited());
  EXPECT_EQ(term.Bells(), 0);
  term.Send(ptykeys::Right);
  EXPECT_TRUE(WaitForMenu(term, 1));
  // Nor does it end the Status display chosen next.
  EXPECT_TRUE(StatusRefreshes(term, inst, "CAROL"));
  term.Send(ptykeys::Esc);
  EXPECT_TRUE(WaitForMenu(term, 3));
}

// Started under nohup, SIGHUP stays ignored: only SIGTERM ends the program.
TEST(TerminalEvents, AnIgnoredHangUpStaysIgnored) {
  Installation inst;
  inst.MakeUserFile({"1001"});
  PtyOptions options = inst.Options();
  options.ignoredSignals = {SIGHUP};
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Signal(SIGHUP);
  term.Send(ptykeys::Right);
  ASSERT_TRUE(WaitForMenu(term, 1));
  EXPECT_FALSE(term.Exited());
  term.Signal(SIGTERM);
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 128 + SIGTERM));
}

}  // namespace
