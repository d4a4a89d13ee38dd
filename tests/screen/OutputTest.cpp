// Characters, formatted text and control codes at the output position.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Backend.h"
#include "platform/core/KeyCodes.h"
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

TEST_F(Output, ControlCodesMoveAndWrapAroundTheScreen) {
  struct Case {
    int row, column;
    uint16_t code;
    int endRow, endColumn;
  };
  const Case cases[] = {
      {0, 0, KeyLeft, 24, 79},  {5, 0, KeyLeft, 4, 79},   {5, 6, KeyLeft, 5, 5},
      {24, 79, KeyRight, 0, 0}, {5, 79, KeyRight, 6, 0},  {5, 6, KeyRight, 5, 7},
      {0, 7, KeyUp, 24, 7},     {3, 7, KeyUp, 2, 7},      {24, 7, KeyDown, 0, 7},
      {3, 7, KeyDown, 4, 7},    {24, 5, 10, 0, 0},        {3, 5, 10, 4, 0},
      {10, 10, 12, 0, 0},       {10, 10, 0xFFFE, 0, 0},   {10, 10, 0xFFFD, 0, 0},
      {10, 10, 0xFFFC, 10, 10}, {24, 0, 0xFFFF, 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << " at " << std::dec << c.row << "," << c.column);
    SetCursor(int16_t(c.row), int16_t(c.column));
    EXPECT_EQ(ScreenControl(c.code), c.code);
    ExpectPosition(c.endRow, c.endColumn);
  }
}

TEST_F(Output, ClearCodesBlankTheirRowsInNormalAttr) {
  struct Case {
    uint16_t code;
    int top, bottom;
    bool resetsAttr;
  };
  const Case cases[] = {
      {12, 0, 24, true},
      {0xFFFE, 0, 22, true},
      {0xFFFD, 0, 23, true},
      {0xFFFC, 4, 23, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code);
    FillRows(0, 24, Filler);
    SetTextAttr(0x1F00);
    SetCursor(10, 10);
    ScreenControl(c.code);
    for (int row = 0; row <= 24; ++row) {
      bool blank = row >= c.top && row <= c.bottom;
      EXPECT_EQ(Cell(row, 0), blank ? 0x0720 : Filler) << "row " << row;
      EXPECT_EQ(Cell(row, 79), blank ? 0x0720 : Filler) << "row " << row;
    }
    EXPECT_EQ(TextAttr, c.resetsAttr ? 0x0700 : 0x1F00);
  }
}

TEST_F(Output, ClearLineBlanksFromThePositionToTheEndOfTheRow) {
  SetTextAttr(0x1F00);
  SetCursor(24, 0);
  ScreenControl(0xFFFF);
  EXPECT_EQ(Text(24), std::string(80, ' '));
  EXPECT_EQ(Attr(24, 0), 0x07);
  EXPECT_EQ(Cell(23, 79), Filler);

  SetCursor(3, 70);
  ScreenControl(0xFFFF);
  EXPECT_EQ(Text(3, 69, 79), "x          ");
  EXPECT_EQ(Cell(4, 0), Filler);
  ExpectPosition(3, 70);
  EXPECT_EQ(TextAttr, 0x1F00);
}

TEST_F(Output, BackspaceLeavesABlankInTheCurrentAttributeOnTheRowAbove) {
  SetTextAttr(0x2A00);
  SetCursor(5, 0);
  EXPECT_EQ(ScreenControl(8), 8);
  EXPECT_EQ(Cell(4, 79), 0x2A20);
  ExpectPosition(4, 79);
}

TEST_F(Output, OtherCodesAreWrittenAsCharacters) {
  SetTextAttr(0x0F00);
  SetCursor(2, 2);
  EXPECT_EQ(ScreenControl('A'), 'A');
  EXPECT_EQ(ScreenControl(0x4700), 0x4700);  // Home is no control code: its low byte, 0, is written
  EXPECT_EQ(Cell(2, 2), 0x0F41);
  EXPECT_EQ(Cell(2, 3), 0x0F00);
  ExpectPosition(2, 4);
}

TEST_F(Output, PutCenteredStartsHalfTheLengthLeftOfTheCentre) {
  struct Case {
    std::string text;
    int column;
  };
  const Case cases[] = {{std::string(29, 'T'), 25}, {std::string(30, 'T'), 24}, {"100% sure", 35}};
  for (const Case& c : cases) {
    FillRows(1, 1, Filler);
    PutCentered(1, 39, "%s", c.text.c_str());
    EXPECT_EQ(Text(1, c.column - 1, int(c.column + c.text.size())), "x" + c.text + "x") << c.text;
  }
}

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
  ScreenPrintf("%-4s|%05d|%x|%ld|%c|%3d", "ab", 42, 0xBEEF, long(123456789), 'z', 7);
  EXPECT_EQ(Text(9, 0, 30), "ab  |00042|beef|123456789|z|  7");
}

TEST_F(Output, PutTextWritesEveryByteUnchanged) {
  SetTextAttr(0x3100);
  PutText(3, 5, "50%d \x01\x1b\xff");
  EXPECT_EQ(Text(3, 5, 12), "50%d \x01\x1b\xff");
  EXPECT_EQ(Attr(3, 12), 0x31);
  ExpectPosition(3, 13);

  ShowPrompt("Select user");
  EXPECT_EQ(Text(2, 1, 13), "xSelect userx");
  EXPECT_EQ(Attr(2, 2), 0x07);
}

TEST_F(Output, HideCursorParksBelowTheScreen) {
  HideCursor();
  ExpectPosition(25, 0);
}

}  // namespace
