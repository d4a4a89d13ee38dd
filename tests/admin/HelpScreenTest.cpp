// The help key and the help screen, on the headless machine.
#include <gtest/gtest.h>

#include <vector>

#include "admin/HelpScreen.h"
#include "platform/headless/Headless.h"
#include "screen/ConsoleKey.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"

using namespace headless_screen;
using namespace keys;

namespace {

// Checks the help screen by comparing whole screen images: HelpScreen() builds the expected cells
// from HelpLines, and Snapshot() supplies what the headless machine shows. Tests queue their keys
// and checks with HeadlessScript before calling the code under test, so that a check runs while
// the help is still up and a later Esc ends it. The fixture sets a recognisable caller state
// first, against which the restored screen, attribute and cursors are compared.
struct ExpectedLine {
  int row, column;
  uint8_t attr;
  const char* text;
};

// Written out from the help text as the user must see it.
const ExpectedLine HelpLines[] = {
    {0, 25, 0x0F, "User Management Menu Options"},
    {2, 0, 0x0F, "Add"},
    {3, 0, 0x07, "Choose this option to add a new K&V user serial number.  When prompted,"},
    {4, 0, 0x07, "insert the disk with the serial number. KVUSERS.EXE, the User Management"},
    {5, 0, 0x07, "Program, will add the serial number to the user control file."},
    {7, 0, 0x0F, "Delete"},
    {8, 0, 0x07, "Choose this option to remove an K&V user.  Delete the serial number of"},
    {9, 0, 0x07, "the user you want to remove."},
    {11, 0, 0x0F, "Unlock"},
    {12, 0, 0x07, "Choose this option to unlock a serial number that has remained"},
    {13, 0, 0x07, "locked after a system failure.  If your system or network fails while"},
    {14, 0, 0x07, "K&V is running, the serial number in use will remain unavailable until"},
    {15, 0, 0x07, "you unlock it."},
    {17, 0, 0x0F, "Status"},
    {18, 0, 0x07, "Choose this option to see whether each assigned serial number is in use"},
    {19, 0, 0x07, "or available.  K&V numbers are marked 'Inactive' when they are not being"},
    {20, 0, 0x07, "used.  Users' names display next to numbers that are in use.  These"},
    {21, 0, 0x07, "numbers are locked or unavailable to other users."},
    {23, 2, 0x07, "Press Esc to continue..."},
};

// Each cell holds the attribute in its high byte and the character in its low byte, at row * 80 +
// column. The A of "Add" at row 2, column 0 thus becomes 0x0F41 at index 160. Cells no line covers
// stay 0x0720, a blank in attribute 07, so stray output anywhere fails the comparison.
Screen HelpScreen() {
  Screen screen;
  screen.fill(0x0720);
  for (const ExpectedLine& line : HelpLines)
    for (int i = 0; line.text[i]; ++i)
      screen[line.row * 80 + line.column + i] = uint16_t(line.attr << 8 | uint8_t(line.text[i]));
  return screen;
}

void ExpectHelpShown() {
  EXPECT_EQ(Snapshot(), HelpScreen()) << Differences(HelpScreen(), Snapshot());
  // Rows run from 0 to 24, so row 25 lies just below the visible screen.
  EXPECT_EQ(HardwareCursor().row, 25) << "the cursor is hidden";
}

class HelpScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    StartMachine();
    FillPattern();
    // Neither 07 nor 0F, the attributes of the help text, so an attribute left behind by the help
    // shows up as a difference.
    SetTextAttr(0x1E00);
    SetCursor(9, 33);
    before = Snapshot();
  }

  // The caller's screen, output position, hardware cursor and attribute.
  void ExpectCallerStateBack() {
    EXPECT_EQ(Snapshot(), before) << Differences(before, Snapshot());
    EXPECT_EQ(TextAttr, 0x1E00);
    EXPECT_EQ(CursorRow, 9);
    EXPECT_EQ(CursorCol, 33);
    // The hardware cursor is compared separately from CursorRow and CursorCol. The extra
    // parentheses keep the macro from splitting its argument at the comma inside the braces.
    EXPECT_EQ(HardwareCursor(), (Cursor{9, 33}));
  }

  Screen before;
};

TEST_F(HelpScreenTest, ShowsTheHelpTextAndPutsEverythingBackOnEsc) {
  HeadlessScript({headless::Do(ExpectHelpShown), Key(Esc)});
  ShowHelpScreen();
  ExpectCallerStateBack();
  EXPECT_TRUE(HeadlessBeeps().empty());
}

TEST_F(HelpScreenTest, EveryKeyButEscBeepsAndTheHelpStays) {
  // The screen check comes after the five refused keys and before Esc, so it sees the help as
  // those keys left it.
  HeadlessScript({Key(Enter), Key(F1), Char('a'), Key(Down), Char('Q'), headless::Do(ExpectHelpShown),
                  Key(Esc)});
  ShowHelpScreen();
  EXPECT_EQ(HeadlessBeeps(), (std::vector<uint16_t>{1, 1, 1, 1, 1}));
  ExpectCallerStateBack();
}

TEST_F(HelpScreenTest, DrawHelpTextLeavesTheNormalAttribute) {
  // Blanks the fixture's pattern, because the expected image is blank wherever there is no text.
  FillRows(0, 24, 0x0720);
  DrawHelpText();
  EXPECT_EQ(Snapshot(), HelpScreen()) << Differences(HelpScreen(), Snapshot());
  EXPECT_EQ(TextAttr, NormalAttr);
}

TEST_F(HelpScreenTest, TheInstalledHelpKeyAnswersF1AndTheReadGoesOn) {
  InstallHelpKey();
  // F1 and Esc are used up by the help, so the same GetKeyWithHelp call goes on to return x.
  HeadlessScript({Key(F1), headless::Do(ExpectHelpShown), Key(Esc), Char('x')});
  EXPECT_EQ(GetKeyWithHelp(), 'x');
  ExpectCallerStateBack();
}

}  // namespace
