// The menu bar on the headless machine: layout, keys, first letters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/HelpScreen.h"
#include "menus/MenuBar.h"
#include "platform/headless/Headless.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"

using namespace headless_screen;
using namespace keys;

namespace {

// The null pointer ends the item list. The descriptions have no such end and are matched to the
// items by index, so both arrays must keep the same order.
const char* const MainItems[] = {"Add", "Delete", "Unlock", "Status", "Exit", nullptr};
const char* const MainDescriptions[] = {"Add K&V user", "Remove K&V user", "Free locked K&V user",
                                       "Display K&V user status", "Terminate K&V User Management"};

// Where the main menu's names stand on row 1.
const int MainStarts[] = {2, 7, 15, 23, 31};

class MenuBarTest : public ::testing::Test {
 protected:
  // The pattern must be drawn after the machine is started and captured before a menu runs, since
  // it is the background against which every later screen is compared.
  void SetUp() override {
    StartMachine();
    FillPattern();
    pattern = Snapshot();
  }

  // The screen the main menu must show with item `highlighted`: the pattern
  // everywhere but columns 2 to 78 of rows 1 and 2.
  Screen MainMenuScreen(int highlighted) {
    Screen screen = pattern;
    // A cell holds the attribute in its high byte and the character in its low byte, so 0x0720 is
    // a blank in normal video.
    for (int row = 1; row <= 2; ++row)
      for (int col = 2; col <= 78; ++col) screen[row * 80 + col] = 0x0720;
    // Each name starts two columns after the end of the one before: Add at 2 with 3 letters puts
    // Delete at 7, whose 6 letters put Unlock at 15. The highlight covers the letters only, not
    // the gap.
    for (int item = 0; item < 5; ++item) {
      uint16_t attr = item == highlighted ? 0x7000 : 0x0700;
      for (int i = 0; MainItems[item][i]; ++i)
        screen[80 + MainStarts[item] + i] = uint16_t(attr | uint8_t(MainItems[item][i]));
    }
    const char* description = MainDescriptions[highlighted];
    for (int i = 0; description[i]; ++i) screen[160 + 2 + i] = uint16_t(0x0700 | uint8_t(description[i]));
    return screen;
  }

  // The area after a choice: only the chosen name, in normal video, at (1, 2).
  Screen ChosenScreen(const char* name) {
    Screen screen = pattern;
    for (int row = 1; row <= 2; ++row)
      for (int col = 2; col <= 78; ++col) screen[row * 80 + col] = 0x0720;
    for (int i = 0; name[i]; ++i) screen[80 + 2 + i] = uint16_t(0x0700 | uint8_t(name[i]));
    return screen;
  }

  // This builds a script event and checks nothing itself. The check runs inside MenuBar, when the
  // script reaches the event, and so sees the effect of the keys placed before it. The highlight
  // is captured by value because the function has returned by then.
  HeadlessEvent ExpectMenu(int highlighted) {
    return headless::Do([this, highlighted] {
      Screen expected = MainMenuScreen(highlighted);
      EXPECT_EQ(Snapshot(), expected) << "highlighted " << highlighted << "\n"
                                      << Differences(expected, Snapshot());
      // The screen's rows are 0 to 24, so row 25 lies just below the visible area.
      EXPECT_EQ(HardwareCursor().row, 25) << "the cursor is hidden";
    });
  }

  // The choice goes both ways: it selects the item highlighted at the start and receives the item
  // chosen.
  void RunMainMenu(int16_t& choice) { MenuBar(MainItems, MainDescriptions, choice); }

  void ExpectChosen(const char* name) {
    Screen expected = ChosenScreen(name);
    EXPECT_EQ(Snapshot(), expected) << Differences(expected, Snapshot());
    EXPECT_EQ(CursorRow, 1);
    // The cursor is left right after the name, so Add, starting at column 2, leaves it at column
    // 5.
    EXPECT_EQ(CursorCol, 2 + int(std::string(name).size()));
    EXPECT_EQ(TextAttr, NormalAttr);
  }

  Screen pattern;
};

TEST_F(MenuBarTest, FirstCallShowsTheItemsWithAddHighlightedAndEnterChoosesIt) {
  int16_t choice = 0;
  HeadlessScript({ExpectMenu(0), Key(Enter)});
  RunMainMenu(choice);
  EXPECT_EQ(choice, 0);
  ExpectChosen("Add");
  EXPECT_TRUE(HeadlessBeeps().empty());
}

TEST_F(MenuBarTest, ArrowsHomeAndEndMoveTheHighlightRoundTheEnds) {
  int16_t choice = 0;
  // Each check follows the key it belongs to. Left from item 0 wraps to 4 and Right from 4 wraps
  // to 0, while a second End or Home leaves the highlight where it is.
  HeadlessScript({Key(Left), ExpectMenu(4),  // Left on Add
                  Key(Right), ExpectMenu(0),  // Right on Exit
                  Key(Right), ExpectMenu(1), Key(Right), ExpectMenu(2),
                  Key(Left), ExpectMenu(1),
                  Key(End), ExpectMenu(4),  // End
                  Key(End), ExpectMenu(4),
                  Key(Home), ExpectMenu(0),  // Home
                  Key(Home), ExpectMenu(0),
                  Key(End), Key(Enter)});
  RunMainMenu(choice);
  EXPECT_EQ(choice, 4);
  ExpectChosen("Exit");
  EXPECT_TRUE(HeadlessBeeps().empty());
}

TEST_F(MenuBarTest, AnotherCallOpensOnTheCallersChoice) {
  int16_t choice = 3;
  HeadlessScript({ExpectMenu(3), Key(Enter)});
  RunMainMenu(choice);
  EXPECT_EQ(choice, 3);
  ExpectChosen("Status");
}

TEST_F(MenuBarTest, AFirstLetterInEitherCaseChoosesAtOnce) {
  struct Case {
    char letter;
    int16_t item;
  };
  const Case cases[] = {{'a', 0}, {'A', 0}, {'d', 1}, {'D', 1}, {'u', 2},
                        {'U', 2}, {'s', 3}, {'S', 3}, {'e', 4}, {'E', 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.letter);
    // The previous pass left its chosen name in the menu area, so the background is drawn afresh
    // for each letter.
    FillPattern();
    int16_t choice = 0;
    // No Enter follows in the script: the letter alone has to end the menu.
    HeadlessScript({Char(c.letter)});
    RunMainMenu(choice);
    EXPECT_EQ(choice, c.item);
    ExpectChosen(MainItems[c.item]);
  }
  EXPECT_TRUE(HeadlessBeeps().empty());
}

TEST_F(MenuBarTest, RefusedKeysBeepAndChangeNothing) {
  const uint16_t refused[] = {'x',    '5',    ' ',    0x0F09, 0x0E08, 0x4800, 0x5000,
                              0x4900, 0x5100, 0x3C00, Esc,    0x0082, 0x007F, 0x0001};
  int16_t choice = 2;
  std::vector<HeadlessEvent> script{ExpectMenu(2)};
  // A full screen check after each key shows that the highlight, the description and the rest of
  // the screen stayed the same.
  for (uint16_t key : refused) {
    script.push_back(Key(key));
    script.push_back(ExpectMenu(2));
  }
  script.push_back(Key(Enter));
  HeadlessScript(std::move(script));
  RunMainMenu(choice);
  EXPECT_EQ(choice, 2);
  // The parentheses build a vector with one element of value 1 per refused key, so each key must
  // beep exactly once, and the closing Enter not at all.
  EXPECT_EQ(HeadlessBeeps(), std::vector<uint16_t>(std::size(refused), 1));
}

TEST_F(MenuBarTest, F1ShowsHelpAndTheMenuWaitsOn) {
  InstallHelpKey();
  int16_t choice = 1;
  // Esc closes the help screen only. The check after it compares the whole screen, so the menu
  // must be back with item 1 highlighted, and Right must still move on from there.
  HeadlessScript({Key(F1), headless::Do([] { EXPECT_EQ(Text(0, 25, 52), "User Management Menu Options"); }),
                  Key(Esc), ExpectMenu(1), Key(Right), ExpectMenu(2), Key(Enter)});
  RunMainMenu(choice);
  EXPECT_EQ(choice, 2);
  EXPECT_TRUE(HeadlessBeeps().empty());
}

TEST_F(MenuBarTest, TheFirstLetterSearchStartsAfterItemZero) {
  const char* const items[] = {"Save", "Load", "Send", nullptr};
  const char* const descriptions[] = {"x", "x", "x"};
  int16_t choice = 0;
  // Save and Send share the letter. Starting after item 0, the search meets Load at 1 and then
  // Send at 2, before it could come round to Save.
  HeadlessScript({Char('s')});
  MenuBar(items, descriptions, choice);
  EXPECT_EQ(choice, 2);
  EXPECT_EQ(Text(1, 2, 6), "Send ");
}

TEST_F(MenuBarTest, AOneItemMenuStaysOnItsItem) {
  const char* const items[] = {"Quit", nullptr};
  const char* const descriptions[] = {"Leave"};
  auto expectQuitHighlighted = headless::Do([] {
    EXPECT_EQ(Text(1, 2, 6), "Quit ");
    for (int col = 2; col <= 5; ++col) EXPECT_EQ(Attr(1, col), 0x70);
    EXPECT_EQ(Text(2, 2, 7), "Leave ");
  });
  // The menu is ended once by its letter and once by Enter, after all four movement keys have left
  // the single item highlighted.
  for (HeadlessEvent last : {Char('q'), Key(Enter)}) {
    int16_t choice = 0;
    HeadlessScript({Key(Left), expectQuitHighlighted, Key(Right), expectQuitHighlighted,
                    Key(Home), expectQuitHighlighted, Key(End), expectQuitHighlighted, last});
    MenuBar(items, descriptions, choice);
    EXPECT_EQ(choice, 0);
    EXPECT_EQ(Text(1, 2, 6), "Quit ");
  }
  EXPECT_TRUE(HeadlessBeeps().empty());
}

TEST_F(MenuBarTest, ItemsBeyondTheTenthAreNeitherShownNorChosen) {
  const char* const items[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", nullptr};
  const char* const descriptions[] = {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-"};
  int16_t choice = 9;
  // One-letter names take three columns each with their gap, so the tenth stands at 2 + 9 * 3 =
  // 29. The eleventh would stand at 32, which has to be blank. The key k beeps and leaves item 9
  // to be chosen by Enter.
  HeadlessScript({headless::Do([] { EXPECT_EQ(Text(1, 29, 34), "J     "); }), Char('k'), Key(Enter)});
  MenuBar(items, descriptions, choice);
  EXPECT_EQ(choice, 9);
  EXPECT_EQ(HeadlessBeeps().size(), 1u);
}

TEST_F(MenuBarTest, DescriptionsAreShownAsTheyAreWithinTheMenuArea) {
  struct Case {
    std::string description, shown;
  };
  const Case cases[] = {
      {"Add K&V user", "Add K&V user"},
      {"Copy %s to %d", "Copy %s to %d"},
      {std::string(90, 'w'), std::string(77, 'w')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    FillPattern();
    // A different attribute is set first, so the checks below show that the drawing function
    // switches to normal video itself.
    SetTextAttr(0x1F00);
    DrawMenuDescription(c.description.c_str());
    std::string expected = c.shown;
    // Columns 2 to 78 make 77 cells: a shorter text is padded with blanks to that width, and the
    // 90 letters are cut to it.
    expected.resize(77, ' ');
    EXPECT_EQ(Text(2, 2, 78), expected);
    for (int col = 2; col <= 78; ++col) EXPECT_EQ(Attr(2, col), 0x07) << col;
    // The cell right of the area and the first cell of the next row would show a text that ran
    // over.
    EXPECT_EQ(Cell(2, 79), pattern[2 * 80 + 79]);
    EXPECT_EQ(Cell(3, 0), pattern[3 * 80]);
    EXPECT_EQ(TextAttr, NormalAttr);
  }
}

}  // namespace
