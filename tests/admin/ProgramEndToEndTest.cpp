// The installed kvusers on a real pseudo-terminal, read back through a
// terminal emulator: the main screen, the menu bar, help, a message, Exit,
// and one run of each operation against the real user file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "support/Installation.h"
#include "support/PtyTerminal.h"

using namespace e2e;

namespace {

TEST(ProgramEndToEnd, ShowsTheMainScreenWithTheBarOnAdd) {
  Installation inst;
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  EXPECT_TRUE(term.AltScreen());
  EXPECT_FALSE(term.CursorVisible());
  for (int column = 2; column < 5; ++column) EXPECT_TRUE(Highlighted(term.Cell(1, column))) << column;
  // The upper frame and the title are bright (colour 15 on a 16-colour
  // terminal), the lower frame and the text light grey on black.
  PtyCell upperFrame = term.Cell(0, 0), title = term.Cell(5, 26), lowerFrame = term.Cell(4, 0), text = term.Cell(11, 4);
  EXPECT_EQ(upperFrame.foreground, 15);
  EXPECT_EQ(title.foreground, 15);
  EXPECT_EQ(lowerFrame.foreground, 7);
  EXPECT_EQ(text.foreground, 7);
  EXPECT_EQ(text.background, 0);
  EXPECT_FALSE(text.reverse || text.bold || text.blink || text.underline);
}

TEST(ProgramEndToEnd, ArrowsMoveTheBarAndTheDescription) {
  Installation inst;
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  const struct {
    std::string_view key;
    int item;
  } steps[] = {{ptykeys::Right, 1}, {ptykeys::Right, 2}, {ptykeys::End, 4}, {ptykeys::Left, 3}, {ptykeys::Home, 0}};
  for (const auto& step : steps) {
    term.Send(step.key);
    ASSERT_TRUE(WaitForMenu(term, step.item));
  }
  EXPECT_EQ(term.Bells(), 0);
}

TEST(ProgramEndToEnd, HelpCoversTheScreenAndEscPutsItBackExactly) {
  Installation inst;
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send(ptykeys::Right);
  ASSERT_TRUE(WaitForMenu(term, 1));
  ScreenImage menu = Image(term);
  term.Send(ptykeys::F1);
  ASSERT_TRUE(term.WaitForText(0, 25, "User Management Menu Options"));
  EXPECT_TRUE(term.WaitForText(23, 2, "Press Esc to continue..."));
  EXPECT_TRUE(term.WaitForText(3, 0, "Choose this option to add a new K&V user serial number."));
  term.Send(ptykeys::Esc);
  EXPECT_TRUE(WaitForScreen(term, menu));
  EXPECT_FALSE(term.CursorVisible());
}

TEST(ProgramEndToEnd, MissingUserFileIsReportedWithTheBlinkingErrorMark) {
  Installation inst;  // no user file
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send("s");
  ASSERT_TRUE(term.WaitForRows({std::string("User file does not exist: ") + Installation::UserFileDosPath}, 24));
  ASSERT_TRUE(term.WaitForText(0, 73, "──ERROR"));
  for (int column = 75; column < 80; ++column) {
    PtyCell mark = term.Cell(0, column);
    EXPECT_TRUE(mark.blink) << column;
    EXPECT_TRUE(Highlighted(mark)) << column;
  }
  EXPECT_FALSE(term.Cell(24, 0).blink);
  EXPECT_TRUE(term.WaitFor("one bell", [&] { return term.Bells() == 1; }));
  // The menu bar shows only the chosen item while the message waits.
  EXPECT_EQ(term.Text(1, 1, 78), " Status" + std::string(71, ' '));
  term.Send(ptykeys::Enter);
  EXPECT_TRUE(WaitForMenu(term, 3));
  EXPECT_EQ(term.Bells(), 1);
}

TEST(ProgramEndToEnd, ExitClearsTheScreenAndGivesTheTerminalBack) {
  Installation inst;
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send("e");
  EXPECT_TRUE(term.WaitFor("a blank program screen", [&] {
    if (!term.AltScreen()) return false;
    for (int row = 0; row < 25; ++row)
      if (!term.RowText(row).empty()) return false;
    return true;
  }));
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 0));
  EXPECT_TRUE(GivenBack(term));
}

TEST(ProgramEndToEnd, KeysTypedAheadOfExitNeverReachTheShell) {
  Installation inst;
  PtyOptions options = inst.Options();
  // After the program, the shell takes whatever input is still waiting.
  options.args = {"/bin/sh", "-c", "\"$0\"; stty -icanon min 0 time 5; printf 'LEFT[%s]' \"$(head -c 8192)\"",
                  options.args[0]};
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForMenu(term, 0));
  // Exit and, in the same breath, far more than the program reads at once: the
  // rest is still in the terminal when the program ends.
  std::string typed = "e";
  while (typed.size() < 3000) typed += " echo typed-ahead;";
  term.Send(typed);
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 0));
  std::string output = term.Output();
  size_t left = output.find("LEFT[");
  ASSERT_NE(left, std::string::npos) << output;
  EXPECT_EQ(output.substr(left), "LEFT[]");
}

TEST(ProgramEndToEnd, AddReadsAPackFromDriveA) {
  Installation inst;
  inst.MakeUserFile({"1001"});
  inst.Station({"disk", inst.Disk(), "2000", "3"});
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send("a");
  ASSERT_TRUE(term.WaitForText(2, 2, "Enter drive letter for K&V Disk 1:"));
  EXPECT_TRUE(term.WaitForText(10, 26, "To order additional copies"));
  EXPECT_TRUE(term.WaitForText(11, 26, "of K&V, call 555-0100"));
  term.Send("a");
  ASSERT_TRUE(term.WaitForText(2, 37, "a"));
  term.Send(ptykeys::Enter);
  ASSERT_TRUE(WaitForMenu(term, 0));
  EXPECT_EQ(inst.List(),
            "head 01 0A count 4\n"
            "0\t1001\tfree\t\n"
            "1\t2000\tfree\t\n"
            "2\t2001\tfree\t\n"
            "3\t2002\tfree\t\n");
  EXPECT_EQ(term.Bells(), 0);
}

TEST(ProgramEndToEnd, UnlockFreesTheSerialNumberChosenInTheList) {
  Installation inst;
  inst.MakeUserFile({"1001", "1002", "1003"});
  inst.Claim("ALICE", "1002");
  inst.Claim("BOB", "1003");
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send("u");
  ASSERT_TRUE(term.WaitForText(2, 2, "Select user to unlock"));
  // Two items of four digits: a box of rows 5 to 8, columns 1 to 8, the bar
  // (bright, not reverse) on the first.
  ASSERT_TRUE(term.WaitForText(5, 1, "┌──────┐"));
  EXPECT_EQ(term.Text(6, 1, 8), "│ 1002 │");
  EXPECT_EQ(term.Text(7, 1, 8), "│ 1003 │");
  EXPECT_EQ(term.Text(8, 1, 8), "└──────┘");
  EXPECT_EQ(term.Cell(6, 3).foreground, 15);
  EXPECT_TRUE(Highlighted(term.Cell(7, 3)));
  term.Send(ptykeys::Down);
  ASSERT_TRUE(term.WaitFor("the bar on 1003", [&] {
    return term.Cell(7, 3).foreground == 15 && Highlighted(term.Cell(6, 3));
  }));
  term.Send(ptykeys::Enter);
  ASSERT_TRUE(WaitForMenu(term, 2));
  EXPECT_EQ(inst.List(),
            "head 01 0A count 3\n"
            "0\t1001\tfree\t\n"
            "1\t1002\tin use\tALICE\n"
            "2\t1003\tfree\t\n");
}

TEST(ProgramEndToEnd, StatusShowsWhatAWorkstationDoesWhileItIsOpen) {
  Installation inst;
  inst.MakeUserFile({"1001", "1002"});
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send("s");
  ASSERT_TRUE(term.WaitForText(1, 25, "K&V REPORT WRITER USER STATUS"));
  ASSERT_TRUE(term.WaitForText(2, 32, "Total Users: 2"));
  EXPECT_TRUE(term.WaitForRows({"Press Esc to return to main menu"}, 24));
  EXPECT_EQ(term.Text(5, 2, 23), "       1001   Inactive");
  EXPECT_EQ(term.Text(6, 2, 23), "       1002   Inactive");

  // The display reads the file again on its own every few seconds.
  constexpr PtyTerminal::Millis Reread{30000};
  inst.Claim("CAROL", "1002");
  EXPECT_TRUE(term.WaitForText(6, 16, "CAROL    ", Reread));
  inst.Station({"add", inst.UserFile(), "1003"});
  EXPECT_TRUE(term.WaitForText(2, 32, "Total Users: 3", Reread));
  EXPECT_EQ(term.Text(7, 2, 23), "       1003   Inactive");
  EXPECT_EQ(term.Text(6, 16, 23), "CAROL   ");

  term.Send(ptykeys::Esc);
  EXPECT_TRUE(WaitForMenu(term, 3));
}

// The display answers every key as it comes, paging and help included, and
// in between sleeps: it draws only for a key or a re-read, so a run of keys
// costs a flush or two each, never a spin.
TEST(ProgramEndToEnd, StatusAnswersEachKeyAsItComesAndOtherwiseSleeps) {
  Installation inst;
  inst.MakeUserFile(Serials(1001, 40));
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  ASSERT_TRUE(ShowStatusOfSeat1001(term));
  const int flushes = term.Flushes();
  for (int round = 0; round < 5; ++round) {
    term.Send(ptykeys::PgDn);
    ASSERT_TRUE(term.WaitForText(5, 2, "       1037   Inactive"));
    term.Send(ptykeys::PgUp);
    ASSERT_TRUE(term.WaitForText(5, 2, "       1001   Inactive"));
  }
  term.Send("x");
  ASSERT_TRUE(term.WaitFor("the bell for a refused key", [&] { return term.Bells() == 1; }));
  term.Send(ptykeys::F1);
  ASSERT_TRUE(term.WaitForText(0, 25, "User Management Menu Options"));
  term.Send(ptykeys::Esc);
  ASSERT_TRUE(term.WaitForText(1, 25, "K&V REPORT WRITER USER STATUS"));
  ASSERT_TRUE(term.WaitForText(5, 2, "       1001   Inactive"));
  EXPECT_LT(term.Flushes() - flushes, 100);
  term.Send(ptykeys::Esc);
  EXPECT_TRUE(WaitForMenu(term, 3));
}

// What would start Add, Delete, Unlock and Exit at the menu, with a drive
// letter and Enter, 10 KB of it.
std::string Paste() {
  std::string paste;
  while (paste.size() < 10240) paste += "adue k\r";
  return paste;
}

// An Esc pressed right after a paste leaves the display at once. Unbracketed,
// the keys beyond the 15 the buffer holds are dropped with a bell for the
// burst, and those the display reads beep as refused keys; bracketed, the
// paste is no keys at all and rings once. Ctrl-C after a paste cancels what
// the paste left waiting, as Ctrl-Break did on the PC. Either way the menu
// reads none of the paste.
TEST(ProgramEndToEnd, EscOrCtrlCRightAfterAPasteIntoStatusLeavesIt) {
  const struct {
    bool bracketed;
    std::string_view key;
    const char* name;
  } cases[] = {
      {false, ptykeys::Esc, "Esc"},
      {true, ptykeys::Esc, "Esc after brackets"},
      {false, ptykeys::CtrlC, "Ctrl-C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installation inst;
    inst.MakeUserFile({"1001"});
    std::vector<uint8_t> before = inst.UserFileBytes();
    PtyTerminal term(inst.Options());
    ASSERT_TRUE(WaitForMenu(term, 0));
    ASSERT_TRUE(ShowStatusOfSeat1001(term));
    ASSERT_TRUE(term.BracketedPaste());
    const std::string paste = Paste();
    term.Send(c.bracketed ? ptykeys::Bracketed(paste) : paste);
    term.Send(c.key);
    ASSERT_TRUE(WaitForMenu(term, 3));
    if (c.bracketed) {
      EXPECT_EQ(term.Bells(), 1);
    } else {
      EXPECT_GE(term.Bells(), 1);
      EXPECT_LT(term.Bells(), int(paste.size()) / 10) << "a bell for every key dropped";
    }
    // A key typed now is the next one the menu reads.
    term.Send(ptykeys::Right);
    EXPECT_TRUE(WaitForMenu(term, 4));
    EXPECT_EQ(inst.UserFileBytes(), before);
  }
}

// At the menu a bracketed paste, even one split across reads, is dropped
// whole with one bell: none of Add, Delete, Unlock or Exit starts, and the
// next key typed is the first the menu sees.
TEST(ProgramEndToEnd, ABracketedPasteAtTheMenuIsNoKeysAndRingsOnce) {
  Installation inst;
  inst.MakeUserFile({"1001"});
  std::vector<uint8_t> before = inst.UserFileBytes();
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  ScreenImage menu = Image(term);
  const std::string paste = ptykeys::Bracketed(Paste());
  term.Send(paste.substr(0, 3));  // in the middle of the opening bracket
  term.Send(paste.substr(3, 5000));
  ASSERT_TRUE(term.WaitFor("one bell", [&] { return term.Bells() == 1; }));
  term.Send(paste.substr(5003, paste.size() - 5003 - 3));
  ASSERT_TRUE(term.WaitForFlush());
  term.Send(paste.substr(paste.size() - 3));  // the end of the closing bracket
  term.Send(ptykeys::Right);
  EXPECT_TRUE(WaitForMenu(term, 1));
  EXPECT_EQ(term.Bells(), 1);
  term.Send(ptykeys::Left);
  EXPECT_TRUE(WaitForScreen(term, menu));
  EXPECT_EQ(inst.UserFileBytes(), before);
}

// A paste whose closing bracket never comes swallows keys only until a
// second has passed with nothing typed.
TEST(ProgramEndToEnd, APasteWhoseEndIsLostEndsAfterASilence) {
  Installation inst;
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send("\x1b[200~" + Paste());
  ASSERT_TRUE(term.WaitFor("one bell", [&] { return term.Bells() == 1; }));
  // End, as a person presses it again and again until the menu answers; each
  // press comes after a pause longer than the silence that ends the paste.
  bool moved = false;
  for (int presses = 0; !moved && presses < 8; ++presses) {
    term.Send(ptykeys::End);
    moved = WaitForMenu(term, 4, std::chrono::milliseconds(1500));
  }
  EXPECT_TRUE(moved) << term.Dump();
  EXPECT_EQ(term.Bells(), 1);
}

}  // namespace
