// Unlock in the installed kvusers on a pseudo-terminal: a long list stepped
// through with the keys an administrator uses, the holder of the seat under
// the bar on the prompt line, and the seat freed the one shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/Installation.h"
#include "support/PtyTerminal.h"

using namespace e2e;

namespace {

// The box's item rows start at row 6, the serial numbers at column 3.
constexpr int FirstItemRow = 6;

// The serial numbers on the item rows, top to bottom, and the bar on `barRow`
// (bright white; the other rows black on light grey).
testing::AssertionResult WaitForList(PtyTerminal& term, const std::vector<std::string>& serials, int barRow) {
  return term.WaitFor("the list showing " + std::to_string(serials.size()) + " items, the bar on row " +
                          std::to_string(barRow),
                      [&] {
                        for (size_t i = 0; i < serials.size(); ++i) {
                          const int row = FirstItemRow + int(i);
                          if (term.Text(row, 1, 8) != "│ " + serials[i] + " │") return false;
                          if ((term.Cell(row, 3).foreground == 15) != (row == barRow)) return false;
                          if (row != barRow && !Highlighted(term.Cell(row, 3))) return false;
                        }
                        return true;
                      });
}

// 17 seats in use: Down to the last, End, Up. End brings up the last page of
// one item; Up then shows the two last items with the bar on the first, and
// Enter frees that one, the one the administrator sees under the bar.
TEST(UnlockEndToEnd, TheSeatFreedIsTheOneUnderTheBar) {
  Installation inst;
  const std::vector<std::string> serials = Serials(1000, 17);
  inst.MakeUserFile(serials);
  // Control bytes in an ID show as their glyphs and never reach the terminal.
  std::vector<std::string> ids;
  for (int i = 0; i < 17; ++i) {
    ids.push_back(i == 15 ? "EVE\x01\x07\x1b[2J" : "USER" + std::to_string(i));
    inst.Claim(ids.back(), serials[size_t(i)]);
  }
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send("u");
  ASSERT_TRUE(term.WaitForText(2, 2, "Select user to unlock"));
  ASSERT_TRUE(term.WaitForText(2, 40, "held by USER0 "));
  // One key at a time: the keyboard holds no more than 15.
  for (int i = 1; i < 16; ++i) {
    term.Send(ptykeys::Down);
    ASSERT_TRUE(WaitForList(term, std::vector<std::string>(serials.begin(), serials.begin() + 16), FirstItemRow + i));
  }
  term.Send(ptykeys::Down);  // scrolls by one line
  ASSERT_TRUE(WaitForList(term, std::vector<std::string>(serials.begin() + 1, serials.end()), FirstItemRow + 15));
  EXPECT_TRUE(term.WaitForText(2, 40, "held by USER16"));
  term.Send(ptykeys::End);
  ASSERT_TRUE(WaitForList(term, {"1016"}, FirstItemRow));
  EXPECT_EQ(term.Text(FirstItemRow + 1, 1, 8), "│      │");
  term.Send(ptykeys::Up);
  ASSERT_TRUE(WaitForList(term, {"1015", "1016"}, FirstItemRow));
  EXPECT_TRUE(term.WaitForText(2, 40, "held by EVE☺•←[2J" + std::string(22, ' ') + "│"));
  term.Send(ptykeys::Enter);
  ASSERT_TRUE(WaitForMenu(term, 2));
  EXPECT_EQ(term.Bells(), 0);

  std::string expected = "head 01 0A count 17\n";
  for (int i = 0; i < 17; ++i)
    expected += std::to_string(i) + "\t" + serials[size_t(i)] +
                (i == 15 ? "\tfree\t\n" : "\tin use\t" + ids[size_t(i)] + "\n");
  EXPECT_EQ(inst.List(), expected);
}

}  // namespace
