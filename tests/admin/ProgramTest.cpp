// The whole program on the headless machine, from its entry point: the main
// screen, the menu, help, the missing-file message and Exit.
#include <gtest/gtest.h>

#include <unistd.h>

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
#include "support/MainScreen.h"
#include "support/ScratchDir.h"

using admin_fixture::RunProgram;
using namespace headless_screen;
using namespace keys;

namespace {

// Text-mode attributes, background in the high four bits and foreground in the low: light grey on
// black, bright white on black, and black on light grey for the highlighted item.
constexpr uint8_t N = 0x07, B = 0x0F, R = 0x70;

// Each test queues its keys and checks with HeadlessScript first and then calls RunProgram, which
// plays them. A script has to finish with a key that ends the program, here Exit's 'e', or
// RunProgram would be left waiting for input.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartMachine();
    HostReportProgramPath(directory + "/KVUSERS.EXE");
  }
  void TearDown() override { HostReportProgramPath(""); }

  // Binary mode keeps the 0x0A byte from being translated, and the explicit length of 4 is needed
  // because the data holds zero bytes, at which a plain string insertion would stop.
  void CreateUserFile() {
    std::ofstream(directory + "/KVUSERS.DAT", std::ios::binary).write("\x01\x0A\x00\x00", 4);
  }

  // Must stay declared before directory, which is initialised from it; members are built in
  // declaration order.
  ScratchDir scratch{"kvprogram"};
  const std::string directory = scratch.Root();
};

TEST_F(ProgramTest, ShowsTheMainScreenAndEndsThroughExitWithACleanScreen) {
  InterruptVector before = DosGetVector(BreakInterrupt);
  // The expectations inside the script count only if that step runs, so the flag is checked after
  // the program ends.
  bool seen = false;
  HeadlessScript({headless::Do([&] {
                    seen = true;
                    const Screen expected = main_screen::WithMenu(0);
                    EXPECT_EQ(Snapshot(), expected) << Differences(expected, Snapshot());
                    // Rows run from 0 to 24, so a cursor at row 25 or below is off the screen and
                    // cannot be seen.
                    EXPECT_GE(HardwareCursor().row, 25);
                  }),
                  Key(Typed('e'))});
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_TRUE(seen);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(Text(r), std::string(80, ' ')) << "row " << r;
  // Blank text alone would not show a leftover colour, so one cell's attribute is checked too.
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
  // Without this, the comparison after Esc would also hold if F1 had left the screen untouched.
  EXPECT_NE(Differences(menu, help), "");
}

// Each step: a key at the menu, then the highlighted item's columns and description.
struct MenuStep {
  uint16_t key;
  // The item covers column to column + length - 1, and the cell after it must be normal: Add is 2
  // and 3, so columns 2 to 4 are highlighted and 5 is not.
  int highlightedColumn, highlightedLength;
  const char* description;
  int beeps;
};

// All steps play in one run of the program, so each starts where the one before left the bar: Left
// from Add wraps round to Exit, and Right from there wraps back to Add. Reordering the table
// changes what is expected.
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
    // The two script steps run only in RunProgram, after this loop iteration is over. Both hold
    // copies of the shared pointers, so the first can store what the second compares; capturing
    // locals by reference would dangle.
    auto before = std::make_shared<Screen>();
    auto beeps = std::make_shared<size_t>();
    HeadlessScript({headless::Do([=] {
                      *before = Snapshot();
                      *beeps = HeadlessBeeps().size();
                    }),
                    Key(step.key), headless::Do([=] {
                      SCOPED_TRACE(testing::Message() << "key " << std::hex << step.key);
                      // Beeps add up over the whole run, hence the difference from the count taken
                      // just before the key.
                      EXPECT_EQ(HeadlessBeeps().size() - *beeps, size_t(step.beeps));
                      if (step.beeps) {
                        EXPECT_EQ(Differences(*before, Snapshot()), "");
                      }
                      EXPECT_EQ(Attr(1, step.highlightedColumn), R);
                      EXPECT_EQ(Attr(1, step.highlightedColumn + step.highlightedLength - 1), R);
                      EXPECT_EQ(Attr(1, step.highlightedColumn + step.highlightedLength), N);
                      std::string description = step.description;
                      // Text takes an inclusive last column: the 12 characters of "Add K&V user"
                      // stand in columns 2 to 13.
                      EXPECT_EQ(Text(2, 2, 1 + int(description.size())), description);
                    })});
  }
  HeadlessScript({Key(Typed('e'))});
  EXPECT_EQ(RunProgram(), 0);
}

// No test step creates the user file, so each operation meets the error. The choices mix upper and
// lower case, as the menu takes either.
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
                      // 0xF0 is the highlight attribute 0x70 with the blink bit, 0x80, added.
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
  // Opening the stream creates the file, so it exists but has nothing to read, unlike the other
  // tests, where a missing link file raises no message.
  std::ofstream(directory + "/kvlink.dir").close();  // empty
  std::string message;
  HeadlessScript({headless::Ticks(1), headless::Do([&] { message = Text(24); }), Key(Enter),
                  Key(Typed('e'))});
  EXPECT_EQ(RunProgram(), 0);
  const std::string expected = "Cannot read link file " + directory + "/kvlink.dir";
  // The message was read as a whole row of the screen, so only its beginning is compared.
  EXPECT_EQ(message.substr(0, expected.size()), expected);
  EXPECT_EQ(UserFilePath, "\\KVUSERS.DAT");
}

TEST_F(ProgramTest, TheLinkFileNamesTheUserFileDirectory) {
  std::filesystem::create_directory(directory + "/data");
  // The directory ends at the space: " OLD" and the line end must not turn up in the resulting
  // path.
  std::ofstream(directory + "/kvlink.dir") << directory << "/data OLD\r\n";
  CreateUserFile();  // beside the program: must not be the one used
  HeadlessScript({Key(Typed('e'))});
  EXPECT_EQ(RunProgram(), 0);
  std::string upper;
  // The path taken from the link file comes out in upper case, so "/data" is expected as "/DATA".
  // The cast matters because toupper is undefined for negative char values.
  for (char c : directory + "/data/KVUSERS.DAT") upper += char(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(UserFilePath, upper);
}

}  // namespace
