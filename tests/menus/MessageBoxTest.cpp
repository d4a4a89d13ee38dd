// The message line and its mode word, on the headless machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "admin/HelpScreen.h"
#include "menus/MessageBox.h"
#include "platform/core/Bios.h"
#include "platform/core/KeyCodes.h"
#include "platform/headless/Headless.h"
#include "screen/ConsoleKey.h"
#include "screen/Handlers.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"

using namespace headless_screen;
using namespace keys;

namespace {

// Keys after this event arrive while the message waits; keys before it are
// typed ahead and flushed.
HeadlessEvent WhileWaiting() { return headless::Ticks(1); }

class MessageBoxTest : public ::testing::Test {
 protected:
  // The attribute and cursor position are set to distinct values, so that a message which fails to
  // restore them is noticed. The snapshot comes last because it must include the pattern and the
  // indicator fields.
  void SetUp() override {
    StartMachine();
    FillPattern();
    ShowIndicators();  // the indicator fields as the program keeps them
    SetTextAttr(0x1E00);
    SetCursor(10, 20);
    before = Snapshot();
  }

  // Rows 0-23 (but the mode word) and row 24 from column `from` untouched.
  void ExpectOnlyMessageCellsWritten(int modeColumn, int from) {
    // The mode word runs from its column to the end of row 0, and the message covers row 24 up to
    // the given column. Every other cell must equal the snapshot.
    Screen now = Snapshot();
    for (int i = 0; i < 2000; ++i) {
      int row = i / 80, col = i % 80;
      bool written = (row == 0 && col >= modeColumn) || (row == 24 && col < from);
      if (!written) {
        EXPECT_EQ(now[i], before[i]) << "(" << row << "," << col << ")";
      }
    }
  }

  void ExpectModeWord(const std::string& word) {
    // The word is set against the right edge: ERROR has 5 letters and so starts at column 75. Its
    // attribute is reverse video, 0x70, with the blink bit 0x80 added.
    int column = 80 - int(word.size());
    EXPECT_EQ(Text(0, column), word);
    for (int col = column; col < 80; ++col) EXPECT_EQ(Attr(0, col), 0xF0) << col;
  }

  // Checks that closing the message restored the screen, the attribute and both the program's
  // cursor position and the hardware cursor.
  void ExpectEverythingBack() {
    EXPECT_EQ(Snapshot(), before) << Differences(before, Snapshot());
    EXPECT_EQ(TextAttr, 0x1E00);
    EXPECT_EQ(CursorRow, 10);
    EXPECT_EQ(CursorCol, 20);
    EXPECT_EQ(HardwareCursor(), (Cursor{10, 20}));
  }

  Screen before;
};

TEST_F(MessageBoxTest, ShowsTheMessageWithABlinkingModeWordUntilAKey) {
  HeadlessScript({WhileWaiting(), headless::Do([&] {
                    EXPECT_EQ(Text(24, 0, 18), "User already exists");
                    // The message field is blanked to 60 columns, here 19 of text and 41 blanks,
                    // which leaves the indicators to its right visible.
                    EXPECT_EQ(Text(24, 19, 59), std::string(41, ' '));
                    for (int col = 0; col < 60; ++col) EXPECT_EQ(Attr(24, col), 0x07) << col;
                    ExpectModeWord("ERROR");
                    ExpectOnlyMessageCellsWritten(75, 60);
                    EXPECT_EQ(HardwareCursor().row, 25) << "no cursor is visible";
                    // The beep has to sound before the wait for a key, not when the message
                    // closes.
                    EXPECT_EQ(HeadlessBeeps(), (std::vector<uint16_t>{1}));
                  }),
                  Key(Enter)});
  EXPECT_EQ(ErrorBox("User already exists"), KeyEnter);
  ExpectEverythingBack();
  EXPECT_EQ(HeadlessBeeps().size(), 1u);
}

TEST_F(MessageBoxTest, KeysTypedBeforeTheMessageDoNotCloseIt) {
  InstallBreakHandler();
  // If the early x closed the message, the checks in the script would not run; the flag proves
  // that they did.
  bool waited = false;
  HeadlessScript({Char('x'), headless::Break(), WhileWaiting(), headless::Do([&] {
                    waited = true;
                    EXPECT_EQ(ForceEsc, 0) << "a Ctrl-Break from before is dropped";
                    EXPECT_EQ(Text(24, 0, 11), "Disk is full");
                  }),
                  Key(Esc)});
  EXPECT_EQ(ErrorBox("Disk is full"), KeyEsc);
  EXPECT_TRUE(waited);
  ExpectEverythingBack();
}

TEST_F(MessageBoxTest, EnterAndEscAreReturnedAndEveryOtherKeyIsEnter) {
  struct Case {
    HeadlessEvent key;
    KeyCode result;
  };
  const Case cases[] = {{Key(Enter), KeyEnter}, {Key(Esc), KeyEsc}, {Char('q'), KeyEnter},
                        {Char('7'), KeyEnter},  {Key(Down), KeyEnter}, {Key(F2), KeyEnter}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key.key);
    // The closing key is used up: the next read sees the key after it.
    HeadlessScript({WhileWaiting(), c.key, Char('z')});
    EXPECT_EQ(ErrorBox("Cannot read %s", "A:KVUSERS.DAT"), c.result);
    ExpectEverythingBack();
    // Reading z here shows that the message took just one key after its wait began, and it also
    // empties the queue for the next pass.
    EXPECT_EQ(GetKeyWithHelp(), 'z');
  }
}

TEST_F(MessageBoxTest, F1ShowsHelpAndTheMessageWaitsOn) {
  InstallHelpKey();
  HeadlessScript({WhileWaiting(), Key(F1), headless::Do([] {
                    EXPECT_EQ(Text(0, 25, 52), "User Management Menu Options");
                    // Help covers the message line too, so after Esc the message and its mode word
                    // must come back. The single beep counted at the end shows that their return
                    // is silent.
                    EXPECT_EQ(Text(24), std::string(80, ' '));
                  }),
                  Key(Esc), headless::Do([&] {
                    EXPECT_EQ(Text(24, 0, 18), "User already exists");
                    ExpectModeWord("ERROR");
                    ExpectOnlyMessageCellsWritten(75, 60);
                    EXPECT_EQ(HardwareCursor().row, 25);
                  }),
                  Char('n')});
  EXPECT_EQ(ErrorBox("User already exists"), KeyEnter);
  ExpectEverythingBack();
  EXPECT_EQ(HeadlessBeeps().size(), 1u);
}

TEST_F(MessageBoxTest, IndicatorsAreRedrawnFromTheShiftStateAfterTheRestore) {
  // Num Lock and Caps Lock come on while the message waits.
  HeadlessScript({WhileWaiting(), headless::Do([] { ShiftState = 0x60; }), Key(Enter)});
  ErrorBox("Cannot open user file");
  EXPECT_EQ(Text(24, 61, 63), "NUM");
  EXPECT_EQ(Text(24, 65, 68), "CAPS");
  for (int col : {61, 62, 63, 65, 66, 67, 68}) EXPECT_EQ(Attr(24, col), 0x70) << col;
  // These cells have just been checked and rightly differ from the snapshot. Copying them into it
  // lets the comparison below cover the rest of the screen.
  for (int col : {61, 62, 63, 65, 66, 67, 68}) before[24 * 80 + col] = Cell(24, col);
  ExpectEverythingBack();
}

TEST_F(MessageBoxTest, MessagesOfUpTo80CharactersCoverTheIndicatorsWhileShown) {
  ShiftState = 0x70;
  ShowIndicators();
  // The indicators are now lit, so the snapshot is taken again; otherwise their cells would count
  // as changes.
  before = Snapshot();
  for (int length : {61, 70, 80}) {
    SCOPED_TRACE(length);
    // The closing Z marks the last column, so a text cut one character short is noticed.
    std::string text(size_t(length - 1), 'm');
    text += 'Z';
    HeadlessScript({WhileWaiting(), headless::Do([&] {
                      EXPECT_EQ(Text(24, 0, length - 1), text);
                      // The blanked field is the lower limit: a text of 61 characters covers
                      // columns 0 to 60, one more than the usual 60.
                      ExpectOnlyMessageCellsWritten(75, length > 60 ? length : 60);
                    }),
                    Key(Enter)});
    ErrorBox("%s", text.c_str());
    ExpectEverythingBack();
  }
}

TEST_F(MessageBoxTest, ALongerMessageIsCutAtTheEndOfTheLine) {
  std::string path = "C:\\" + std::string(150, 'D') + "\\KVUSERS.DAT";
  HeadlessScript({WhileWaiting(), headless::Do([&] {
                    // The opening words take 12 columns and the drive 3, so 65 of the 150 letters
                    // D still fit into the 80 columns.
                    EXPECT_EQ(Text(24), ("Cannot open " + path).substr(0, 80));
                    ExpectModeWord("ERROR");
                    ExpectOnlyMessageCellsWritten(75, 80);
                  }),
                  Key(Esc)});
  EXPECT_EQ(ErrorBox("Cannot open %s", path.c_str()), KeyEsc);
  ExpectEverythingBack();
}

TEST_F(MessageBoxTest, AMessageIsNeverTakenAsAFormat) {
  // The per cent signs arrive in an argument and must appear unchanged; formatting the finished
  // text a second time would consume them.
  HeadlessScript({WhileWaiting(), headless::Do([] { EXPECT_EQ(Text(24, 0, 20), "No file: 100%s %d.DAT"); }),
                  Key(Enter)});
  ErrorBox("No file: %s", "100%s %d.DAT");
}

}  // namespace
