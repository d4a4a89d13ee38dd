// Attribute painting of runs of cells.
#include <gtest/gtest.h>

#include "lists/PaintAttr.h"
#include "platform/headless/Headless.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"

using namespace headless_screen;
using namespace keys;

namespace {

struct PaintCase {
  int16_t row, column, count;
  int firstCell, cells;  // the run that must change, as screen offsets
};

TEST(PaintAttr, SetsTheAttributeOfARunAndKeepsTheCharacters) {
  const PaintCase cases[] = {
      {1, 2, 3, 1 * 80 + 2, 3},
      {1, 2, 0, 0, 0},
      {3, 10, 85, 3 * 80 + 10, 85},     // 80 cells to (4, 9), then 5 from (4, 10)
      {3, 10, 160, 3 * 80 + 10, 160},   // only full pieces
      {2, 75, 10, 2 * 80 + 75, 10},     // past column 79 into the next row
      {24, 70, 20, 24 * 80 + 70, 10},   // kept on the screen
      {0, 5, -10, 0, 0},
  };
  for (const PaintCase& c : cases) {
    StartMachine();
    FillPattern();
    Screen expected = Snapshot();
    for (int i = c.firstCell; i < c.firstCell + c.cells; ++i) expected[i] = uint16_t((expected[i] & 0xFF) | 0x7000);
    PaintAttr(c.row, c.column, c.count, ReverseAttr);
    EXPECT_EQ(Snapshot(), expected) << "PaintAttr(" << c.row << ", " << c.column << ", " << c.count << ")\n"
                                    << Differences(expected, Snapshot());
  }
}

}  // namespace
