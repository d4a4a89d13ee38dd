// The pick list on the headless machine: geometry, drawing, keys, pointing
// mode, memory shortage and what the caller finds after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "lists/KeyTables.h"
#include "lists/PickList.h"
#include "platform/headless/Headless.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"

using namespace headless_screen;
using namespace keys;
using headless::Do;

namespace {

const std::string Line(1, '\xC4');

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

// Frame lines and item lines of a box of text width w, as they must read.
std::string TopLine(int w, const std::string& marker = "") {
  return "\xDA" + (marker.empty() ? Repeat(Line, w + 2) : Line + marker + Line) + "\xBF";
}
std::string BottomLine(int w, const std::string& marker = "") {
  return "\xC0" + (marker.empty() ? Repeat(Line, w + 2) : Line + marker + Line) + "\xD9";
}
std::string ItemLine(const std::string& text, int w) {
  return "\xB3 " + text + std::string(size_t(w) - text.size() + 1, ' ') + "\xB3";
}

// Attributes of a run of cells as letters: R reverse, B bright, N normal.
std::string AttrText(int row, int from, int to) {
  std::string text;
  for (int col = from; col <= to; ++col) {
    uint8_t attr = Attr(row, col);
    text += attr == 0x70 ? 'R' : attr == 0x0F ? 'B' : attr == 0x07 ? 'N' : '?';
  }
  return text;
}

struct Items {
  std::vector<std::string> texts;
  std::vector<const char*> table;
  explicit Items(std::vector<std::string> t) : texts(std::move(t)) {
    for (const std::string& text : texts) table.push_back(text.c_str());
    table.push_back(nullptr);
  }
};

Items Numbered(int count) {
  std::vector<std::string> texts;
  char text[16];
  for (int i = 0; i < count; ++i) {
    std::snprintf(text, sizeof text, "Item %02d", i);
    texts.push_back(text);
  }
  return Items(texts);
}

struct Box {
  int top, left, bottom, right;
  int Width() const { return right - left - 3; }
};

class PickListTest : public ::testing::Test {
 protected:
  static constexpr uint16_t CallerAttr = 0x1E00;

  void SetUp() override {
    StartMachine();
    FillPattern();
    SetTextAttr(CallerAttr);
    SetCursor(12, 40);
    before_ = Snapshot();
  }

  int16_t Pick(const Items& items, int16_t& index, std::vector<HeadlessEvent> script, int16_t top = 5,
               int16_t left = 1, int16_t rows = 16, ListSelectHandler onSelect = nullptr) {
    HeadlessScript(std::move(script));
    return PickList(items.table.data(), &index, top, left, onSelect, rows);
  }

  // The rows of the box read as expected, and nothing outside it changed.
  void ExpectBox(const Box& box, const std::vector<std::string>& rows) {
    ASSERT_EQ(int(rows.size()), box.bottom - box.top + 1);
    for (int i = 0; i < int(rows.size()); ++i)
      EXPECT_EQ(Text(box.top + i, box.left, box.right), rows[size_t(i)]) << "row " << box.top + i;
    Screen now = Snapshot(), outside = before_;
    for (int row = box.top; row <= box.bottom; ++row)
      for (int col = box.left; col <= box.right; ++col) outside[size_t(row * 80 + col)] = now[size_t(row * 80 + col)];
    EXPECT_EQ(now, outside) << Differences(outside, now);
    EXPECT_EQ(HardwareCursor().row, 25) << "the cursor is hidden while the list is open";
  }

  // A page of items first to last, the rows below them blank.
  void ExpectPage(const Box& box, const Items& items, int first, int last, const std::string& topMarker,
                  const std::string& bottomMarker) {
    int w = box.Width();
    std::vector<std::string> rows = {TopLine(w, topMarker)};
    for (int k = first; k <= last; ++k) rows.push_back(ItemLine(items.texts[size_t(k)], w));
    while (int(rows.size()) < box.bottom - box.top) rows.push_back(ItemLine("", w));
    rows.push_back(BottomLine(w, bottomMarker));
    ExpectBox(box, rows);
  }

  // The bar, in BrightAttr, is on row barRow and nowhere else.
  void ExpectBar(const Box& box, int barRow) {
    std::string plain = Repeat("R", box.Width() + 4), bar = "R" + Repeat("B", box.Width() + 2) + "R";
    for (int row = box.top; row <= box.bottom; ++row)
      EXPECT_EQ(AttrText(row, box.left, box.right), row == barRow ? bar : plain) << "row " << row;
  }

  // In pointing mode: the prefix column and typed characters bright, the rest of the bar normal.
  void ExpectPointingBar(const Box& box, int barRow, int typed) {
    EXPECT_EQ(AttrText(barRow, box.left, box.right),
              "R" + Repeat("B", typed + 1) + Repeat("N", box.Width() + 1 - typed) + "R");
  }

  // Screen, output position, hardware cursor and TextAttr as the caller left them.
  void ExpectCallerStateBack() {
    Screen now = Snapshot(), expected = before_;
    EXPECT_EQ(now, expected) << Differences(expected, now);
    EXPECT_EQ(TextAttr, CallerAttr);
    EXPECT_EQ(CursorRow, 12);
    EXPECT_EQ(CursorCol, 40);
    EXPECT_EQ(HardwareCursor(), (Cursor{12, 40}));
  }

  size_t Beeps() const { return HeadlessBeeps().size(); }

  Screen before_;
};

TEST_F(PickListTest, ThreeSerialNumbersAsUnlockShowsThem) {
  Items items({"1000001", "1000002", "1000003"});
  int16_t index = 0;
  Box box{5, 1, 9, 11};
  EXPECT_EQ(Pick(items, index, {Do([&] {
                                  ExpectBox(box, {"\xDA" + Repeat(Line, 9) + "\xBF", "\xB3 1000001 \xB3",
                                                  "\xB3 1000002 \xB3", "\xB3 1000003 \xB3",
                                                  "\xC0" + Repeat(Line, 9) + "\xD9"});
                                  ExpectBar(box, 6);
                                }),
                                Key(Enter)}),
            0);
  EXPECT_EQ(index, 0);
  ExpectCallerStateBack();
}

// Any count of rows below one shows every item.
TEST_F(PickListTest, PlacementAndRowsGiveTheBox) {
  struct Case {
    int16_t top, left, rows;
    Box box;
  };
  const Case cases[] = {{0, 0, 16, {0, 0, 4, 10}}, {20, 69, 16, {20, 69, 24, 79}},
                        {5, 1, 0, {5, 1, 9, 11}},  {5, 1, -7, {5, 1, 9, 11}}};
  Items items({"1000001", "1000002", "1000003"});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << "," << c.left << "," << c.rows);
    int16_t index = 1;
    Pick(items, index, {Do([&] {
                          ExpectPage(c.box, items, 0, 2, "", "");
                          ExpectBar(c.box, c.box.top + 2);
                        }),
                        Key(Esc)},
         c.top, c.left, c.rows);
    ExpectCallerStateBack();
  }
}

TEST_F(PickListTest, ShortItemsGetTheWidthOfTheMarker) {
  Items items({"ab"});
  int16_t index = 0;
  Box box{5, 1, 7, 8};
  Pick(items, index, {Do([&] { ExpectBox(box, {TopLine(4), "\xB3 ab   \xB3", BottomLine(4)}); }), Key(Esc)});
}

TEST_F(PickListTest, MarkerCentresTheWordInDots) {
  struct Case {
    int width;
    const char* marker;
  };
  const Case cases[] = {{4, "more"},
                        {7, "\xFAmore\xFA\xFA"},
                        {8, "\xFA\xFAmore\xFA\xFA"},
                        {11, "\xFA\xFA\xFAmore\xFA\xFA\xFA\xFA"}};
  for (const Case& c : cases) {
    Items items({std::string(size_t(c.width), 'x'), std::string(size_t(c.width), 'y')});
    int16_t index = 0;
    Box box{5, 1, 7, 1 + c.width + 3};
    Pick(items, index, {Do([&] { ExpectPage(box, items, 0, 0, "", c.marker); }), Key(Esc)}, 5, 1, 1);
  }
}

TEST_F(PickListTest, TwentyItemsScrollAndPage) {
  Items items = Numbered(20);
  const std::string more = "\xFAmore\xFA\xFA";
  Box box{2, 30, 19, 40};
  int16_t index = 0;
  std::vector<HeadlessEvent> script = {Do([&] {
    ExpectPage(box, items, 0, 15, "", more);
    ExpectBar(box, 3);
  })};
  for (int i = 0; i < 15; ++i) script.push_back(Key(Down));
  script.push_back(Do([&] {
    ExpectPage(box, items, 0, 15, "", more);
    ExpectBar(box, 18);
  }));
  script.push_back(Key(Down));  // scrolls by one line
  script.push_back(Do([&] {
    ExpectPage(box, items, 1, 16, more, more);
    ExpectBar(box, 18);
  }));
  script.push_back(Key(End));
  script.push_back(Do([&] {
    ExpectPage(box, items, 16, 19, more, "");
    ExpectBar(box, 6);
  }));
  script.push_back(Key(PgUp));  // keeps the bar on its row: item 3
  script.push_back(Do([&] {
    ExpectPage(box, items, 0, 15, "", more);
    ExpectBar(box, 6);
  }));
  script.push_back(Key(PgDn));  // 16 + 3 is the last item
  script.push_back(Do([&] {
    ExpectPage(box, items, 16, 19, more, "");
    ExpectBar(box, 6);
    EXPECT_EQ(Beeps(), 0u);
  }));
  script.push_back(Key(PgDn));
  script.push_back(Do([&] {
    EXPECT_EQ(Beeps(), 1u);
    ExpectBar(box, 6);
  }));
  script.push_back(Key(Enter));
  EXPECT_EQ(Pick(items, index, script, 2, 30), 0);
  EXPECT_EQ(index, 19);
  ExpectCallerStateBack();
}

TEST_F(PickListTest, MovingWithinThePageRewritesOnlyAttributes) {
  Items items = Numbered(20);
  Box box{2, 30, 19, 40};
  int16_t index = 0;
  auto scribble = [] { Video()[(10 * 80 + 34) * 2] = '#'; };  // in "Item 07"
  auto scribbled = [] { return Cell(10, 34) & 0xFF; };
  EXPECT_EQ(Pick(items, index,
                 {Do(scribble), Key(Down), Key(Down), Key(Up), Do([&] {
                    EXPECT_EQ(scribbled(), '#') << "the page was drawn again";
                    ExpectBar(box, 4);
                  }),
                  Key(End), Key(Home), Do([&] { EXPECT_EQ(scribbled(), 'e') << "the page was not drawn again"; }),
                  Key(Enter)},
                 2, 30),
            0);
  EXPECT_EQ(index, 0);
}

TEST_F(PickListTest, SpaceWrapsInTheDirectionOfTheLastMove) {
  Items items = Numbered(20);
  const std::string more = "\xFAmore\xFA\xFA";
  Box box{2, 30, 19, 40};
  int16_t index = 0;
  EXPECT_EQ(Pick(items, index,
                 {Key(Up), Key(Space), Do([&] {
                    EXPECT_EQ(Beeps(), 1u);
                    ExpectPage(box, items, 16, 19, more, "");
                    ExpectBar(box, 6);
                  }),
                  Key(Down), Key(Space), Do([&] {
                    EXPECT_EQ(Beeps(), 2u);
                    ExpectPage(box, items, 0, 15, "", more);
                    ExpectBar(box, 3);
                  }),
                  Key(Space), Key(Space), Key(Up), Key(Space), Key(Enter)},
                 2, 30),
            0);
  EXPECT_EQ(index, 0) << "Space after Up goes back";
}

TEST_F(PickListTest, OneItemRefusesMovesAndAcceptsIt) {
  Items items({"Only"});
  int16_t index = 0;
  Screen shown;
  EXPECT_EQ(Pick(items, index,
                 {Do([&] { shown = Snapshot(); }), Key(Up), Key(Down), Key(PgUp), Key(PgDn), Key(Space), Key(Home),
                  Key(End), Do([&] {
                    EXPECT_EQ(Beeps(), 4u);
                    EXPECT_EQ(Snapshot(), shown) << Differences(shown, Snapshot());
                  }),
                  Key(Enter)}),
            0);
  EXPECT_EQ(index, 0);
  ExpectCallerStateBack();
}

TEST_F(PickListTest, IncomingIndexOutOfRangeStartsAtTheFirstItem) {
  Items items({"1000001", "1000002", "1000003"});
  for (int16_t incoming : {int16_t(3), int16_t(-1)}) {
    int16_t index = incoming;
    EXPECT_EQ(Pick(items, index, {Do([&] { ExpectBar({5, 1, 9, 11}, 6); }), Key(Esc)}), 1);
    EXPECT_EQ(index, incoming);
  }
}

TEST_F(PickListTest, EscLeavesIndexAndCallerStateAsTheyWere) {
  Items items = Numbered(20);
  int16_t index = 2;
  EXPECT_EQ(Pick(items, index, {Key(PgDn), Key(AltDigit1), Key(Esc)}), 1);
  EXPECT_EQ(index, 2);
  ExpectCallerStateBack();
}

TEST_F(PickListTest, AltDigitStartsPointingAndBackspaceRetracesIt) {
  Items items({"120", "125", "230"});
  Box box{5, 1, 9, 8};
  int16_t index = 2;
  EXPECT_EQ(Pick(items, index,
                 {Key(AltDigit1), Do([&] {
                    ExpectPointingBar(box, 6, 1);
                    EXPECT_EQ(AttrText(8, 1, 8), "RRRRRRRR");
                  }),
                  Char('2'), Do([&] {
                    ExpectPointingBar(box, 7, 2);
                    EXPECT_EQ(AttrText(6, 1, 8), "RRRRRRRR");
                  }),
                  Key(Backspace), Do([&] { ExpectPointingBar(box, 6, 1); }),
                  Key(Backspace), Do([&] { ExpectBar(box, 8); }), Key(Enter)}),
            0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(PickListTest, AltDigitFallsBackToItsShiftedCharacterOnce) {
  Items items({"abc", "!!x", "!bang"});
  Box box{5, 1, 9, 9};
  int16_t index = 0;
  EXPECT_EQ(Pick(items, index,
                 {Key(AltDigit1), Do([&] { ExpectPointingBar(box, 7, 1); }),
                  Char('1'), Do([&] {
                    EXPECT_EQ(Beeps(), 1u) << "a plain 1 is not retried as !";
                    ExpectPointingBar(box, 7, 1);
                  }),
                  Char('b'), Do([&] { ExpectPointingBar(box, 8, 2); }), Key(Enter)}),
            0);
  EXPECT_EQ(index, 2);
}

TEST_F(PickListTest, PointingEndsWhenItsFirstCharacterFailsOrIsTakenBack) {
  Items items({"120", "230", "340"});
  Box box{5, 1, 9, 8};
  int16_t index = 0;
  EXPECT_EQ(Pick(items, index,
                 {Key(AltDigit1), Do([&] { ExpectPointingBar(box, 6, 1); }) /* the bar stays on 120 */,
                  Key(0x3200) /* Alt+M */, Do([&] {
                    EXPECT_EQ(Beeps(), 1u);
                    ExpectBar(box, 6);
                  }),
                  Key(AltDigit1), Key(Backspace), Do([&] { ExpectBar(box, 6); }),
                  Char('2'), Do([&] { ExpectBar(box, 7); }) /* a first-letter search again */, Key(Enter)}),
            0);
  EXPECT_EQ(index, 1);
}

TEST_F(PickListTest, MovementKeyEndsPointing) {
  Items items({"120", "125", "230"});
  Box box{5, 1, 9, 8};
  int16_t index = 0;
  EXPECT_EQ(Pick(items, index,
                 {Key(AltDigit1), Char('2'), Key(Down), Do([&] { ExpectBar(box, 7); }) /* 125, 120, then down */,
                  Key(AltDigit1), Key(Home), Do([&] { ExpectBar(box, 6); }) /* pointing colours gone, bar stayed */,
                  Key(Backspace), Key(Enter)}),
            0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Beeps(), 1u) << "Backspace outside pointing mode";
}

TEST_F(PickListTest, FirstLetterSearchFollowsTheDirection) {
  Items items({"120", "125", "230"});
  int16_t index = 0;
  EXPECT_EQ(Pick(items, index, {Char('2'), Char('1'), Char('9'), Key(Up), Char('1'), Key(Enter)}), 0);
  EXPECT_EQ(index, 1) << "2 finds 230, 1 wraps to 120, Up turns the search backward to 125";
  EXPECT_EQ(Beeps(), 2u) << "9 and Up on the first item";
}

TEST_F(PickListTest, PointingSearchBringsUpThePageOfTheItemFound) {
  Items items = Numbered(20);
  std::vector<std::string> texts = items.texts;
  texts[18] = "Other";
  Items changed(texts);
  const std::string more = "\xFAmore\xFA\xFA";
  Box box{2, 30, 7, 40};
  int16_t index = 1;
  EXPECT_EQ(Pick(changed, index,
                 {Key(0x1800) /* Alt+O */, Do([&] { ExpectPage(box, changed, 16, 19, more, ""); }), Key(Backspace),
                  Do([&] {
                    ExpectPage(box, changed, 1, 4, more, more);  // back to item 1, at the top of the box
                    ExpectBar(box, 3);
                  }),
                  Key(Enter)},
                 2, 30, 4),
            0);
  EXPECT_EQ(index, 1);
}

// End on the last item of a scrolled page moves the page but not the bar:
// the last page is shown, and the next key steps from what is shown.
TEST_F(PickListTest, EndOnAScrolledPageShowsTheLastPage) {
  struct Case {
    const char* name;
    int count;
    std::vector<uint16_t> after;  // keys after Down to the last item and End
    int first, last, barRow;      // the page shown then, and the bar's row
    int16_t chosen;
  };
  const Case cases[] = {
      {"Up", 17, {Up}, 15, 16, 3, 15},
      {"Space backward", 17, {Space}, 15, 16, 3, 15},
      {"Up twice after 33", 33, {Up, Up}, 30, 32, 3, 30},
  };
  const std::string more = "\xFAmore\xFA\xFA";
  Box box{2, 30, 19, 40};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Items items = Numbered(c.count);
    int16_t index = 0;
    std::vector<HeadlessEvent> script;
    for (int i = 1; i < c.count; ++i) script.push_back(Key(Down));
    script.push_back(Key(End));
    script.push_back(Do([&] {
      int first = (c.count - 1) / 16 * 16;
      ExpectPage(box, items, first, c.count - 1, more, "");
      ExpectBar(box, 3 + c.count - 1 - first);
    }));
    for (uint16_t key : c.after) script.push_back(Key(key));
    script.push_back(Do([&] {
      ExpectPage(box, items, c.first, c.last, more, "");
      ExpectBar(box, c.barRow);
    }));
    script.push_back(Key(Enter));
    EXPECT_EQ(Pick(items, index, script, 2, 30), 0);
    EXPECT_EQ(index, c.chosen);
  }
}

// The typed-text colours go on the row of the page End brought up.
TEST_F(PickListTest, PointingColoursGoWhereTheBarIsShown) {
  std::vector<std::string> texts = Numbered(20).texts;
  texts[19] = "Zed";
  Items items(texts);
  const std::string more = "\xFAmore\xFA\xFA";
  Box box{2, 30, 19, 40};
  int16_t index = 0;
  std::vector<HeadlessEvent> script;
  for (int i = 0; i < 19; ++i) script.push_back(Key(Down));
  script.push_back(Key(End));
  script.push_back(Key(0x2C00));  // Alt+Z: only the item the bar is on
  script.push_back(Do([&] {
    ExpectPage(box, items, 16, 19, more, "");
    ExpectPointingBar(box, 6, 1);
  }));
  script.push_back(Key(Enter));
  EXPECT_EQ(Pick(items, index, script, 2, 30), 0);
  EXPECT_EQ(index, 19);
}

TEST_F(PickListTest, OnSelectFollowsTheBar) {
  static std::vector<int16_t> selected;
  selected.clear();
  Items items = Numbered(3);
  int16_t index = 0;
  auto onSelect = [](int16_t current) {
    selected.push_back(current);
    SetTextAttr(0x1F00);
  };
  EXPECT_EQ(Pick(items, index,
                 {Key(Down), Key(Down), Do([] { EXPECT_EQ(Attr(3, 3), 0x70) << "the new page in ReverseAttr"; }),
                  Key(Down), Key(End) /* brings up the last page, the bar stays on its item */, Key(Enter)},
                 2, 1, 2, onSelect),
            0);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(selected, (std::vector<int16_t>{0, 1, 2}));
  EXPECT_EQ(Beeps(), 1u) << "Down on the last item";
  ExpectCallerStateBack();
}

TEST_F(PickListTest, SpaceInPointingModeIsTyped) {
  Items items({"Newer", "New file"});
  Box box{5, 1, 8, 12};
  int16_t index = 0;
  bool stillOpen = false;
  EXPECT_EQ(Pick(items, index,
                 {Key(0x3100) /* Alt+N */, Char('e'), Char('w'), Key(Space), Do([&] {
                    stillOpen = true;
                    ExpectPointingBar(box, 7, 4);
                  }),
                  Key(Enter)}),
            0);
  EXPECT_TRUE(stillOpen) << "Space closed the list";
  EXPECT_EQ(index, 1);
  EXPECT_EQ(Beeps(), 0u);
}

// A shortage is the caller's to report: the list shows no message itself.
TEST_F(PickListTest, NoMemoryForTheSaveAreaShowsNothing) {
  Items items = Numbered(3);
  int16_t index = 1;
  HeadlessFailAllocations(0);
  EXPECT_EQ(Pick(items, index, {}), PickNoMemoryForBox);
  EXPECT_EQ(index, 1);
  ExpectCallerStateBack();
  EXPECT_STREQ(PickListShortage(PickNoMemoryForBox), "Insufficient memory for popup menu");
}

TEST_F(PickListTest, NoMemoryForPointingClosesTheList) {
  Items items = Numbered(3);
  int16_t index = 1;
  HeadlessFailAllocations(1);
  EXPECT_EQ(Pick(items, index, {Key(AltDigit1)}), PickNoMemoryForPointing);
  EXPECT_EQ(index, 1);
  ExpectCallerStateBack();
  EXPECT_STREQ(PickListShortage(PickNoMemoryForPointing), "Insufficient memory for incremental menu pointing");
  EXPECT_EQ(PickListShortage(PickEscaped), nullptr);
}

TEST_F(PickListTest, ListsThatCannotBeShownAreRefused) {
  Items empty(std::vector<std::string>{});
  Items wide({std::string(77, 'w')});
  Items items = Numbered(3);
  int16_t index = 0;
  EXPECT_EQ(Pick(empty, index, {}), 1);
  EXPECT_EQ(Pick(wide, index, {}, 5, 0), 1);
  EXPECT_EQ(Pick(items, index, {}, 22, 0), 1) << "the box would pass the bottom row";
  EXPECT_EQ(Pick(items, index, {}, 5, 75), 1) << "the box would pass column 79";
  EXPECT_EQ(Pick(items, index, {}, -1, 0), 1) << "the box would start above row 0";
  EXPECT_EQ(Pick(items, index, {}, 5, -1), 1) << "the box would start left of column 0";
  ExpectCallerStateBack();
}

}  // namespace
