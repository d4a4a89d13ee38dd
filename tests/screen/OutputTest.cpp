// Characters, formatted text and the screen clear at the output position.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Backend.h"
#include "screen/Text.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"

using namespace headless_screen;

namespace {

constexpr uint16_t Filler = 0x1E78;  // 'x', yellow on blue

class Output : public ::testing::Test {
 protected:
  void SetUp() override {
    StartMachine();
    FillRows(0, 24, Filler);
  }

  // The output position is kept twice, in CursorRow and CursorCol and in the hardware cursor, and
  // the two must agree after each operation.
  static void ExpectPosition(int row, int column) {
    EXPECT_EQ(CursorRow, row);
    EXPECT_EQ(CursorCol, column);
    uint8_t hardwareRow, hardwareCol;
    HostCursor(&hardwareRow, &hardwareCol);
    EXPECT_EQ(hardwareRow, row);
    EXPECT_EQ(hardwareCol, column);
  }
};

TEST_F(Output, PutCharWritesTheLowByteInTextAttrAndWrapsToTheTopLeft) {
  // The attribute sits in the high byte, ready to be combined with a character: 0x4F00 and the low
  // byte of 0x01C4 make the cell 0x4FC4.
  SetTextAttr(0x4F00);
  SetCursor(24, 79);
  EXPECT_EQ(PutChar(0x01C4), 0x01C4);
  EXPECT_EQ(Cell(24, 79), 0x4FC4);
  ExpectPosition(0, 0);
  EXPECT_EQ(Cell(0, 0), Filler);  // nothing scrolled

  SetCursor(3, 79);
  PutChar('a');
  ExpectPosition(4, 0);
}

// The clear ignores the TextAttr in force and also resets it, so text written afterwards is in
// 0x07 and not in 0x1F.
TEST_F(Output, ClearScreenBlanksEveryRowInNormalAttrAndHomes) {
  SetTextAttr(0x1F00);
  SetCursor(10, 10);
  EXPECT_EQ(ScreenControl(ControlClearScreen), ControlClearScreen);
  for (int row = 0; row <= 24; ++row)
    for (int column : {0, 40, 79}) EXPECT_EQ(Cell(row, column), 0x0720) << row << "," << column;
  EXPECT_EQ(TextAttr, 0x0700);
  ExpectPosition(0, 0);
}

TEST_F(Output, PutCenteredStartsHalfTheLengthLeftOfTheCentre) {
  struct Case {
    std::string text;
    int column;
  };
  // The start is 39 minus half the length, rounded down: 29 / 2 = 14 gives column 25, 30 / 2 = 15
  // gives 24, and the nine characters of "100% sure" give 35.
  const Case cases[] = {{std::string(29, 'T'), 25}, {std::string(30, 'T'), 24}, {"100% sure", 35}};
  for (const Case& c : cases) {
    FillRows(1, 1, Filler);
    PutCentered(1, 39, "%s", c.text.c_str());
    // Reads one column more on each side, so text that starts early or runs long replaces a filler
    // 'x'.
    EXPECT_EQ(Text(1, c.column - 1, int(c.column + c.text.size())), "x" + c.text + "x") << c.text;
  }
}

// Text past the limit is dropped, not wrapped on. 99 characters fill row 0 and 19 columns of row
// 1. In PutCentered, 81 / 2 = 40 puts the start at column 0, and the last character wraps to row
// 6.
TEST_F(Output, FormattedTextIsCutToItsBuffer) {
  std::string longText(150, 'L');
  SetCursor(0, 0);
  ScreenPrintf("%s", longText.c_str());
  ExpectPosition(1, 19);  // 99 characters
  EXPECT_EQ(Character(1, 18), 'L');
  EXPECT_EQ(Cell(1, 19), Filler);

  FillRows(0, 24, Filler);
  PutCentered(5, 40, "%s", longText.c_str());  // 81 characters from column 0
  EXPECT_EQ(Text(5), std::string(80, 'L'));
  EXPECT_EQ(Text(6, 0, 1), "Lx");
}

TEST_F(Output, ScreenPrintfFollowsTheStandardConversions) {
  SetCursor(9, 0);
  // The cast matters: %ld takes a long from the argument list, and a plain int would not match
  // where long is wider.
  ScreenPrintf("%-4s|%05d|%x|%ld|%c|%3d", "ab", 42, 0xBEEF, long(123456789), 'z', 7);
  EXPECT_EQ(Text(9, 0, 30), "ab  |00042|beef|123456789|z|  7");
}

// PutText takes no format, so "%d" and the control codes 0x01 and 0x1B land in cells like letters.
// The eight bytes from column 5 leave the position at 13.
TEST_F(Output, PutTextWritesEveryByteUnchanged) {
  SetTextAttr(0x3100);
  PutText(3, 5, "50%d \x01\x1b\xff");
  EXPECT_EQ(Text(3, 5, 12), "50%d \x01\x1b\xff");
  EXPECT_EQ(Attr(3, 12), 0x31);
  ExpectPosition(3, 13);

  // The prompt has a fixed place, row 2 from column 2, and comes out in 0x07 although TextAttr is
  // still 0x3100.
  ShowPrompt("Select user");
  EXPECT_EQ(Text(2, 1, 13), "xSelect userx");
  EXPECT_EQ(Attr(2, 2), 0x07);
}

TEST_F(Output, HideCursorParksBelowTheScreen) {
  HideCursor();
  ExpectPosition(25, 0);
}

}  // namespace
