// Fills, frames and the save and restore of rows and rectangles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"

using namespace headless_screen;

namespace {

constexpr uint16_t Filler = 0x1E78;  // 'x', yellow on blue

class Regions : public ::testing::Test {
 protected:
  void SetUp() override {
    StartMachine();
    FillRows(0, 24, Filler);
  }

  // Every cell outside the rectangle still holds the filler.
  static void ExpectOnlyChanged(int top, int left, int bottom, int right, uint16_t inside) {
    // Checks all 2000 cells. ASSERT_EQ leaves this helper at the first wrong one, which keeps a
    // bad fill from reporting thousands of failures, but the calling test goes on.
    for (int row = 0; row <= 24; ++row)
      for (int column = 0; column <= 79; ++column) {
        bool in = row >= top && row <= bottom && column >= left && column <= right;
        ASSERT_EQ(Cell(row, column), in ? inside : Filler) << row << "," << column;
      }
  }

  // A distinct cell value for every position.
  static void FillDistinct() {
    // The column fits in the low byte, so no two cells are equal: row 24, column 79 gives 0x184F +
    // 0x2000 = 0x384F.
    for (int row = 0; row <= 24; ++row)
      for (int column = 0; column <= 79; ++column)
        FillArea(int16_t(row), int16_t(column), -1, 1, uint16_t((row << 8 | column) + 0x2000));
  }
};

// With -1 as the third argument the fourth is a number of cells, so 60 from column 0 ends at
// column 59. Otherwise the two are the bottom row and right column, both included.
TEST_F(Regions, FillAreaTakesBothRectangleForms) {
  FillArea(24, 0, -1, 60, 0x0720);
  ExpectOnlyChanged(24, 0, 24, 59, 0x0720);

  FillRows(0, 24, Filler);
  FillArea(2, 3, 4, 6, 0x7041);
  ExpectOnlyChanged(2, 3, 4, 6, 0x7041);

  FillRows(0, 24, Filler);
  FillArea(9, 9, -1, 0, 0x7041);  // an empty run
  // No cell lies inside a rectangle of -1, so the whole screen must be filler and the 0 is never
  // compared.
  ExpectOnlyChanged(-1, -1, -1, -1, 0);
}

TEST_F(Regions, FillRowsCoversWholeRows) {
  FillRows(3, 4, 0x0720);
  ExpectOnlyChanged(3, 0, 4, 79, 0x0720);
}

TEST_F(Regions, SaveAreaOfARunFillsExactlyItsCells) {
  FillDistinct();
  // Seven cells take 14 bytes; the rest keeps 0xEE, and byte 14 shows whether the save wrote too
  // far.
  std::vector<uint8_t> buffer(20, 0xEE);
  SaveArea(0, 73, -1, 7, buffer.data());
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(buffer[i * 2], Character(0, 73 + i));
    EXPECT_EQ(buffer[i * 2 + 1], Attr(0, 73 + i));
  }
  EXPECT_EQ(buffer[14], 0xEE);

  FillRows(0, 24, Filler);
  RestoreArea(0, 73, -1, 7, buffer.data());
  // In row 0 the distinct value is just the column plus 0x2000. The cells compared next, at column
  // 72 and at the start of row 1, border the run on both sides.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Cell(0, 73 + i), uint16_t(73 + i + 0x2000));
  EXPECT_EQ(Cell(0, 72), Filler);
  EXPECT_EQ(Cell(1, 0), Filler);
}

TEST_F(Regions, SaveAreaOfARectangleHoldsItsRowsOneAfterTheOther) {
  FillDistinct();
  // Three rows of five cells at two bytes each, plus two guard bytes from offset 30.
  std::vector<uint8_t> buffer(3 * 5 * 2 + 2, 0xEE);
  SaveArea(3, 10, 5, 14, buffer.data());
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 5; ++column) {
      // The rows are packed at the rectangle's own width, not the screen's 80: row 1, column 2 of
      // the rectangle is at (5 + 2) * 2 = 14.
      size_t at = size_t(row * 5 + column) * 2;
      EXPECT_EQ(buffer[at] | buffer[at + 1] << 8, Cell(3 + row, 10 + column));
    }
  EXPECT_EQ(buffer[30], 0xEE);

  FillRows(0, 24, Filler);
  RestoreArea(3, 10, 5, 14, buffer.data());
  for (int row = 0; row <= 24; ++row)
    for (int column = 0; column <= 79; ++column) {
      bool in = row >= 3 && row <= 5 && column >= 10 && column <= 14;
      ASSERT_EQ(Cell(row, column), in ? uint16_t((row << 8 | column) + 0x2000) : Filler);
    }
}

TEST_F(Regions, SaveRowsAndRestoreRowsRoundTripTheWholeScreen) {
  FillDistinct();
  // 25 rows of 80 cells at two bytes each.
  std::vector<uint8_t> buffer(4000);
  SaveRows(0, 24, buffer.data());
  FillRows(0, 24, Filler);
  RestoreRows(0, 24, buffer.data());
  for (int row = 0; row <= 24; ++row)
    for (int column = 0; column <= 79; ++column)
      ASSERT_EQ(Cell(row, column), uint16_t((row << 8 | column) + 0x2000));
}

// The frame uses the single-line characters of code page 437 in TextAttr. The inside keeps both
// its character and its attribute 0x1E, and the cursor ends up parked below the screen.
TEST_F(Regions, DrawBoxFramesTheRectangleAndLeavesTheInside) {
  SetTextAttr(0x0F00);
  DrawBox(0, 0, 3, 79);
  const std::string line(78, '\xC4');
  EXPECT_EQ(Text(0), "\xDA" + line + "\xBF");
  EXPECT_EQ(Text(1), "\xB3" + std::string(78, 'x') + "\xB3");
  EXPECT_EQ(Text(2), "\xB3" + std::string(78, 'x') + "\xB3");
  EXPECT_EQ(Text(3), "\xC0" + line + "\xD9");
  EXPECT_EQ(Text(4), std::string(80, 'x'));
  EXPECT_EQ(Attr(0, 40), 0x0F);
  EXPECT_EQ(Attr(2, 79), 0x0F);
  EXPECT_EQ(Attr(1, 1), 0x1E);
  EXPECT_EQ(CursorRow, 25);
  EXPECT_EQ(CursorCol, 0);
}

// The sides belong to the rows between top and bottom, and here there are none. The rows above and
// below must stay untouched.
TEST_F(Regions, DrawBoxOfTwoRowsHasNoSides) {
  DrawBox(5, 10, 6, 20);
  EXPECT_EQ(Text(4, 9, 21), std::string(13, 'x'));
  EXPECT_EQ(Text(5, 9, 21), "x\xDA" + std::string(9, '\xC4') + "\xBFx");
  EXPECT_EQ(Text(6, 9, 21), "x\xC0" + std::string(9, '\xC4') + "\xD9x");
  EXPECT_EQ(Text(7, 9, 21), std::string(13, 'x'));
}

}  // namespace
