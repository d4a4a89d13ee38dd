// The pick list under random key sequences: after every key the box shows a
// run of consecutive items, its markers say whether more lie above and below,
// the bar is on one of the items shown, and Enter returns the item under it.
// A failure prints the seed; KV_PICKLIST_SEED=<seed> repeats the run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lists/PickList.h"
#include "platform/headless/Headless.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"

using namespace headless_screen;
using namespace keys;

namespace {

constexpr int Top = 5, Left = 1;
constexpr uint8_t Reverse = 0x70, Bright = 0x0F, Normal = 0x07;

struct KeyChoice {
  uint16_t bios;  // as the keyboard delivers it
  const char* name;
};

// Every key the list gives a meaning to, but Enter and Esc, which close it.
std::vector<KeyChoice> KeyTable() {
  std::vector<KeyChoice> keys = {{0x5000, "Down"}, {0x4800, "Up"},  {0x5100, "PgDn"},  {0x4900, "PgUp"},
                                 {0x4700, "Home"}, {0x4F00, "End"}, {0x3920, "Space"}, {0x0E08, "Backspace"}};
  static const char* const digits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  static const char* const altDigits[] = {"Alt+1", "Alt+2", "Alt+3", "Alt+4", "Alt+5",
                                          "Alt+6", "Alt+7", "Alt+8", "Alt+9", "Alt+0"};
  for (int d = 0; d < 10; ++d) keys.push_back({uint16_t('0' + d), digits[d]});
  for (int d = 0; d < 10; ++d) keys.push_back({uint16_t(0x7800 + d * 0x100), altDigits[d]});
  return keys;
}

// Distinct decimal texts of one to four digits, so that a row's text names
// its item and digits find several items, some sharing their beginnings.
std::vector<std::string> RandomItems(int count, std::mt19937& random) {
  std::vector<std::string> items;
  std::set<std::string> seen;
  std::uniform_int_distribution<int> length(1, 4);
  while (int(items.size()) < count) {
    std::string text;
    for (int i = length(random); i > 0; --i) text += char('0' + random() % 10);
    if (seen.insert(text).second) items.push_back(text);
  }
  return items;
}

// What the box shows, read from the screen; an empty error when it holds.
struct Shown {
  std::string error;
  int barItem = -1;
};

Shown ReadBox(const std::vector<std::string>& items, const std::map<std::string, int>& indexOf, int rows) {
  const int count = int(items.size()), r = std::min(rows, count);
  int width = 4;
  for (const std::string& text : items) width = std::max(width, int(text.size()));
  const int right = Left + width + 3, bottom = Top + r + 1;
  auto fail = [&](const std::string& what) { return Shown{what + "\n" + HeadlessScreenText(), -1}; };

  int first = -1, filled = 0, barRow = -1;
  for (int row = 0; row < r; ++row) {
    std::string text = Text(Top + 1 + row, Left + 2, Left + 1 + width);
    text.erase(text.find_last_not_of(' ') + 1);
    if (text.empty()) continue;
    auto found = indexOf.find(text);
    if (found == indexOf.end()) return fail("row " + std::to_string(row) + " shows no item");
    if (row != filled) return fail("an item below a blank row");
    if (row == 0) first = found->second;
    if (found->second != first + row) return fail("items out of order on row " + std::to_string(row));
    ++filled;
  }
  if (filled == 0) return fail("no item shown");
  const int last = first + filled - 1;
  if (filled < r && last != count - 1) return fail("blank rows before the last item");

  const std::string marker = Text(Top, Left + 2, Left + 1 + width);
  const std::string bottomMarker = Text(bottom, Left + 2, Left + 1 + width);
  const bool topMarked = marker.find("more") != std::string::npos;
  const bool bottomMarked = bottomMarker.find("more") != std::string::npos;
  if (topMarked != (first > 0)) return fail("top marker does not match the items above the page");
  if (bottomMarked != (last < count - 1)) return fail("bottom marker does not match the items below the page");

  for (int row = Top; row <= bottom; ++row) {
    const bool itemRow = row > Top && row < bottom;
    if (itemRow && Attr(row, Left + 1) == Bright) {
      if (barRow != -1) return fail("two bars");
      barRow = row - Top - 1;
      for (int col = Left + 2; col < right; ++col)
        if (Attr(row, col) != Bright && Attr(row, col) != Normal) return fail("a broken bar");
      continue;
    }
    for (int col = Left; col <= right; ++col)
      if (Attr(row, col) != Reverse) return fail("bar colours off the bar, row " + std::to_string(row));
  }
  if (barRow == -1) return fail("no bar on an item row");
  if (barRow >= filled) return fail("the bar is on a blank row");
  return Shown{"", first + barRow};
}

uint32_t BaseSeed() {
  const char* given = std::getenv("KV_PICKLIST_SEED");
  return given ? uint32_t(std::strtoul(given, nullptr, 10)) : 20261231u;
}

TEST(PickListProperty, WhatIsShownIsWhatTheBarChooses) {
  const std::vector<KeyChoice> keys = KeyTable();
  const uint32_t base = BaseSeed();
  constexpr int Sequences = 30, MaxKeys = 120;
  uint32_t seed = base;
  for (int count : {1, 15, 16, 17, 32, 33, 255}) {
    for (int rows : {1, 3, 16}) {
      for (int sequence = 0; sequence < Sequences; ++sequence, ++seed) {
        std::mt19937 random(seed);
        const std::vector<std::string> texts = RandomItems(count, random);
        std::vector<const char*> table;
        std::map<std::string, int> indexOf;
        for (const std::string& text : texts) {
          indexOf[text] = int(table.size());
          table.push_back(text.c_str());
        }
        table.push_back(nullptr);

        std::string typed, failure;
        int barItem = -1;
        auto check = [&] {
          if (!failure.empty()) return;
          Shown shown = ReadBox(texts, indexOf, rows);
          if (shown.error.empty())
            barItem = shown.barItem;
          else
            failure = shown.error;
        };
        StartMachine();
        std::vector<HeadlessEvent> script = {headless::Do(check)};
        const int length = int(random() % MaxKeys);
        for (int i = 0; i < length; ++i) {
          const KeyChoice& key = keys[random() % keys.size()];
          script.push_back(Key(key.bios));
          script.push_back(headless::Do([&, name = key.name] {
            typed += std::string(typed.empty() ? "" : " ") + name;
            check();
          }));
        }
        script.push_back(Key(Enter));
        HeadlessScript(std::move(script));
        int16_t index = 0;
        const int16_t result = PickList(table.data(), &index, Top, Left, nullptr, int16_t(rows));

        const std::string where = "KV_PICKLIST_SEED=" + std::to_string(base) + ", sequence seed " +
                                  std::to_string(seed) + ", " + std::to_string(count) + " items, " +
                                  std::to_string(rows) + " rows, keys: " + typed;
        ASSERT_TRUE(failure.empty()) << where << "\n" << failure;
        ASSERT_EQ(result, 0) << where;
        ASSERT_EQ(index, barItem) << "Enter chose another item than the one under the bar; " << where;
      }
    }
  }
}

}  // namespace
