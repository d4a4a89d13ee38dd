// The whole program on the headless machine, from its entry point: the main
// screen, the menu, help, the missing-file message and Exit.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "admin/StartupPaths.h"
#include "platform/core/Dos.h"
#include "platform/core/ProgramPath.h"
#include "platform/headless/Headless.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/AdminFixture.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"
#include "support/ScratchDir.h"

using admin_fixture::RunProgram;
using namespace headless_screen;
using namespace keys;

namespace {

constexpr uint8_t N = 0x07, B = 0x0F, R = 0x70;

// One row of the expected screen: its 80 characters and their attributes.
struct Row {
  std::string chars;
  std::array<uint8_t, 80> attrs;
};

Row Blank() {
  Row row{std::string(80, ' '), {}};
  row.attrs.fill(N);
  return row;
}

void Put(Row& row, int col, const std::string& text, uint8_t attr) {
  for (size_t i = 0; i < text.size(); ++i) {
    row.chars[col + i] = text[i];
    row.attrs[col + i] = attr;
  }
}

Row FrameLine(char left, char right, uint8_t attr) {
  Row row = Blank();
  Put(row, 0, std::string(1, left) + std::string(78, '\xC4') + right, attr);
  return row;
}

Row FrameSides(uint8_t attr) {
  Row row = Blank();
  Put(row, 0, "\xB3", attr);
  Put(row, 79, "\xB3", attr);
  return row;
}

// The main screen with the menu bar on its first call, written from what the
// screen must show: a bright frame round rows 0-3 holding the menu, the
// title, the maker's notice and the instructions in a normal frame below.
std::array<Row, 25> MainScreenWithMenu() {
  std::array<Row, 25> rows;
  rows.fill(Blank());
  rows[0] = FrameLine('\xDA', '\xBF', B);
  rows[1] = FrameSides(B);
  Put(rows[1], 2, "Add", R);
  Put(rows[1], 7, "Delete", N);
  Put(rows[1], 15, "Unlock", N);
  Put(rows[1], 23, "Status", N);
  Put(rows[1], 31, "Exit", N);
  rows[2] = FrameSides(B);
  Put(rows[2], 2, "Add K&V user", N);
  rows[3] = FrameLine('\xC0', '\xD9', B);
  rows[4] = FrameLine('\xDA', '\xBF', N);
  for (int r = 5; r <= 22; ++r) rows[r] = FrameSides(N);
  rows[23] = FrameLine('\xC0', '\xD9', N);
  Put(rows[5], 26, "K&V User Management Program", B);
  Put(rows[6], 30, "K&V Software Works", N);
  Put(rows[7], 30, "Copyright (c) 2026", N);
  Put(rows[8], 30, "All rights reserved", N);
  Put(rows[9], 34, "Version 4.0", N);
  Put(rows[11], 4, "The User Management Program enables you to maintain a file of users who", N);
  Put(rows[12], 4, "can run K&V.  Choose from the menu at the top of this screen to add or", N);
  Put(rows[13], 4, "delete an K&V user, to unlock a user, or to check the status of all the", N);
  Put(rows[14], 4, "K&V users in the user file.", N);
  Put(rows[16], 6, "\t  Use the right or left cursor keys to highlight the menu option", N);
  Put(rows[17], 9, "you want to select, or type the first letter of the option.", N);
  Put(rows[19], 6, "\t  Press \x11\xC4\xD9 [Enter] to perform the selected operation.", N);
  Put(rows[22], 4, "Press F1 for HELP.", N);
  return rows;
}

std::string Printable(const std::string& s) {
  std::string out;
  for (unsigned char c : s) out += c >= 0x20 && c < 0x7F ? char(c) : '.';
  return out;
}

void ExpectScreen(const std::array<Row, 25>& expected) {
  for (int r = 0; r < 25; ++r) {
    const std::string actual = Text(r);
    EXPECT_EQ(Printable(actual), Printable(expected[r].chars)) << "row " << r;
    EXPECT_EQ(actual, expected[r].chars) << "row " << r << " (bytes)";
    for (int c = 0; c < 80; ++c)
      if (Attr(r, c) != expected[r].attrs[c]) {
        ADD_FAILURE() << "attribute at (" << r << "," << c << ") is " << std::hex << int(Attr(r, c))
                      << ", expected " << int(expected[r].attrs[c]);
        break;
      }
  }
}

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartMachine();
    HostReportProgramPath(directory + "/KVUSERS.EXE");
  }
  void TearDown() override { HostReportProgramPath(""); }

  void CreateUserFile() {
    std::ofstream(directory + "/KVUSERS.DAT", std::ios::binary).write("\x01\x0A\x00\x00", 4);
  }

  ScratchDir scratch{"kvprogram"};
  const std::string directory = scratch.Root();
};

TEST_F(ProgramTest, ShowsTheMainScreenAndEndsThroughExitWithACleanScreen) {
  InterruptVector before = DosGetVector(BreakInterrupt);
  bool seen = false;
  HeadlessScript({headless::Do([&] {
                    seen = true;
                    ExpectScreen(MainScreenWithMenu());
                    EXPECT_GE(HardwareCursor().row, 25);
                  }),
                  Key(Typed('e'))});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(seen);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(Text(r), std::string(80, ' ')) << "row " << r;
  EXPECT_EQ(Attr(10, 10), N);
  EXPECT_EQ(DosGetVector(BreakInterrupt), before);
  EXPECT_EQ(UserFilePath, directory + "/KVUSERS.DAT");
}

TEST_F(ProgramTest, HelpCoversTheScreenAndPutsItBackExactly) {
  Screen menu{}, help{};
  HeadlessScript({headless::Do([&] { menu = Snapshot(); }), Key(F1),
                  headless::Do([&] {
                    help = Snapshot();
                    EXPECT_EQ(Text(0, 25, 52), "User Management Menu Options");
                  }),
                  Key(Esc), headless::Do([&] { EXPECT_EQ(Differences(menu, Snapshot()), ""); }),
                  Key(Typed('e'))});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_NE(Differences(menu, help), "");
}

// Each step: a key at the menu, then the highlighted item's columns and description.
struct MenuStep {
  uint16_t key;
  int highlightedColumn, highlightedLength;
  const char* description;
  int beeps;
};

TEST_F(ProgramTest, MenuKeysMoveTheHighlightAndRefusedKeysOnlyBeep) {
  const MenuStep steps[] = {
      {Left, 31, 4, "Terminate K&V User Management", 0},
      {Right, 2, 3, "Add K&V user", 0},
      {Right, 7, 6, "Remove K&V user", 0},
      {End, 31, 4, "Terminate K&V User Management", 0},
      {Home, 2, 3, "Add K&V user", 0},
      {Esc, 2, 3, "Add K&V user", 1},
      {Typed('x'), 2, 3, "Add K&V user", 1},
      {Typed('1'), 2, 3, "Add K&V user", 1},
      {0x3920, 2, 3, "Add K&V user", 1},  // Space
      {0x4800, 2, 3, "Add K&V user", 1},  // Up
  };
  for (const MenuStep& step : steps) {
    auto before = std::make_shared<Screen>();
    auto beeps = std::make_shared<size_t>();
    HeadlessScript({headless::Do([=] {
                      *before = Snapshot();
                      *beeps = HeadlessBeeps().size();
                    }),
                    Key(step.key), headless::Do([=] {
                      SCOPED_TRACE(testing::Message() << "key " << std::hex << step.key);
                      EXPECT_EQ(HeadlessBeeps().size() - *beeps, size_t(step.beeps));
                      if (step.beeps) {
                        EXPECT_EQ(Differences(*before, Snapshot()), "");
                      }
                      EXPECT_EQ(Attr(1, step.highlightedColumn), R);
                      EXPECT_EQ(Attr(1, step.highlightedColumn + step.highlightedLength - 1), R);
                      EXPECT_EQ(Attr(1, step.highlightedColumn + step.highlightedLength), N);
                      std::string description = step.description;
                      EXPECT_EQ(Text(2, 2, 1 + int(description.size())), description);
                    })});
  }
  HeadlessScript({Key(Typed('e'))});
  EXPECT_EQ(RunProgram(), 0);
}

TEST_F(ProgramTest, EveryOperationReportsAMissingUserFileAndTheMenuComesBack) {
  const std::string expected = "User file does not exist: " + directory + "/KVUSERS.DAT";
  struct Choice {
    uint16_t key;
    int column;  // where the item stands in the menu
  };
  for (Choice choice : {Choice{Typed('a'), 2}, Choice{Typed('D'), 7}, Choice{Typed('U'), 15}, Choice{Typed('s'), 23}}) {
    HeadlessScript({Key(choice.key), headless::Ticks(1), headless::Do([=] {
                      SCOPED_TRACE(testing::Message() << "key " << std::hex << choice.key);
                      EXPECT_EQ(Text(24, 0, int(expected.size()) - 1), expected);
                      EXPECT_EQ(Text(0, 75, 79), "ERROR");
                      EXPECT_EQ(Attr(0, 75), 0xF0);
                    }),
                    Key(Enter), headless::Do([=] {
                      // Back at the menu, on the item chosen, with what the box covered put back.
                      EXPECT_EQ(Text(0, 73, 79), std::string(6, '\xC4') + '\xBF');
                      EXPECT_EQ(Attr(0, 75), B);
                      EXPECT_EQ(Text(24), std::string(80, ' '));
                      EXPECT_EQ(Attr(1, choice.column), R);
                    })});
  }
  HeadlessScript({Key(Typed('e'))});
  EXPECT_EQ(RunProgram(), 0);
}

TEST_F(ProgramTest, AnUnreadableLinkFileIsReportedAndTheRootIsUsed) {
  std::ofstream(directory + "/kvlink.dir").close();  // empty
  std::string message;
  HeadlessScript({headless::Ticks(1), headless::Do([&] { message = Text(24); }), Key(Enter),
                  Key(Typed('e'))});
  EXPECT_EQ(RunProgram(), 0);
  const std::string expected = "Cannot read link file " + directory + "/kvlink.dir";
  EXPECT_EQ(message.substr(0, expected.size()), expected);
  EXPECT_EQ(UserFilePath, "\\KVUSERS.DAT");
}

TEST_F(ProgramTest, TheLinkFileNamesTheUserFileDirectory) {
  std::filesystem::create_directory(directory + "/data");
  std::ofstream(directory + "/kvlink.dir") << directory << "/data OLD\r\n";
  CreateUserFile();  // beside the program: must not be the one used
  HeadlessScript({Key(Typed('e'))});
  EXPECT_EQ(RunProgram(), 0);
  std::string upper;
  for (char c : directory + "/data/KVUSERS.DAT") upper += char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(UserFilePath, upper);
}

}  // namespace
