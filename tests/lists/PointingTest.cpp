// The two type-ahead searches over item tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lists/Pointing.h"

namespace {

using Items = std::vector<const char*>;  // without the null end; Table() adds it

// The list is taken by value, so the null pointer that marks the end of a table goes into a copy
// and the shared Menu stays as it is. The vector owns only the pointers; the texts are literals
// that outlive it. A temporary result passed with data() lasts until the end of the full
// expression, long enough for one search.
std::vector<const char*> Table(Items items) {
  items.push_back(nullptr);
  return items;
}

const Items Menu = {"Add", "Delete", "Unlock", "Status", "Exit"};

// With forward 1 the search goes to the item after start, wraps at the end and tries start itself
// last; with 0 it begins at the item before. From item 1 of b1, a, b2 the key b gives 2 forward
// and 0 backward. An expected value of -1 means no match.
struct InitialCase {
  const char* name;
  Items items;
  KeyCode key;
  int16_t start, forward, expected;
};

class FindByInitialTest : public ::testing::TestWithParam<InitialCase> {};

TEST_P(FindByInitialTest, FindsTheNextItemWithThatInitial) {
  const InitialCase& c = GetParam();
  EXPECT_EQ(FindByInitial(c.key, Table(c.items).data(), c.start, c.forward), c.expected);
}

// The initial is taken from the last field of an item: Name, tab, Smith answers to s and not to n.
// The first member of each case becomes part of the test name, so it must be unique and free of
// blanks. A hex escape takes in every hex digit that follows, so the character after one must not
// be a digit or a letter from a to f.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindByInitialTest,
    ::testing::Values(
        InitialCase{"MenuU", Menu, 'u', 0, 1, 2},
        InitialCase{"MenuUpperCaseKey", Menu, 'U', 0, 1, 2},
        InitialCase{"MenuEIsExitNotDelete", Menu, 'e', 0, 1, 4},
        InitialCase{"MenuStartItemTriedLast", Menu, 'a', 0, 1, 0},
        InitialCase{"MenuNoMatch", Menu, 'x', 0, 1, -1},
        InitialCase{"BackwardTriesTheItemBefore", Menu, 'a', 1, 0, 0},
        InitialCase{"ForwardFromTheMiddle", {"b1", "a", "b2"}, 'b', 1, 1, 2},
        InitialCase{"BackwardFromTheMiddle", {"b1", "a", "b2"}, 'b', 1, 0, 0},
        InitialCase{"LeadingBlanksSkipped", {"x", "  Add users"}, 'a', 0, 1, 1},
        InitialCase{"LastFieldAfterTab", {"x", "Name\tSmith"}, 's', 0, 1, 1},
        InitialCase{"FirstFieldIsNotTheInitial", {"x", "Name\tSmith"}, 'n', 0, 1, -1},
        InitialCase{"BlankAndAtSignStayInAField", {"x", "Foo @bar"}, 'b', 0, 1, -1},
        InitialCase{"AtSignPassedOver", {"Add", "@Backup", "Exit"}, 'b', 0, 1, 1},
        InitialCase{"AtSignAsKey", {"Add", "@Backup", "Exit"}, '@', 0, 1, 1},
        InitialCase{"AtSignAfterControlCharacter", {"x", "Name\x01@Smith"}, 's', 0, 1, 1},
        InitialCase{"AtSignKeyAfterControlCharacter", {"x", "Name\x01@Smith"}, '@', 0, 1, 1},
        InitialCase{"PunctuationIsAnInitial", {"x", "(Dir)"}, '(', 0, 1, 1},
        InitialCase{"AccentedKeyFindsFoldedItem", {"x", "\x85pre"}, 0x83, 0, 1, 1},
        InitialCase{"PlainKeyFindsAccentedItem", {"x", "\x85pre"}, 'a', 0, 1, 1},
        InitialCase{"OneItemMatches", {"Disk"}, 'd', 0, 1, 0},
        InitialCase{"OneItemNoMatch", {"Disk"}, 'x', 0, 1, -1},
        InitialCase{"BlankAndEmptyItemsNeverMatch", {"   ", "", "Zed"}, ' ', 2, 1, -1},
        InitialCase{"TabNeverAnInitial", {"\tTab", "x"}, '\t', 1, 1, -1},
        InitialCase{"ExtendedKey", Menu, 0x3D00, 0, 1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The position is the number of characters already typed: 0 begins a new text, 1 adds a second
// character, and so on.
struct TypedKey {
  KeyCode key;
  int16_t start, position, expected;
};

struct PointingCase {
  const char* name;
  Items items;
  // Order matters, because each search relies on the text the earlier ones left in the shared
  // buffer.
  std::vector<TypedKey> keys;  // each search in turn
};

class PointingSearchTest : public ::testing::TestWithParam<PointingCase> {};

TEST_P(PointingSearchTest, FindsTheItemBeginningWithTheTypedText) {
  const PointingCase& c = GetParam();
  std::vector<const char*> table = Table(c.items);
  for (size_t i = 0; i < c.keys.size(); ++i) {
    const TypedKey& k = c.keys[i];
    EXPECT_EQ(PointingSearch(k.key, table.data(), k.start, k.position), k.expected) << "key " << i;
  }
}

// In PrefixFoundWhenNoneIsExact, d from item 1 finds Disk at 2. Then i makes the text DI, and from
// 2 the exact Di at 1 wins over Dir at 0, which the wrap reaches first. Then s makes DIS, which
// only Disk begins with. Positions -1 and 79 are refused with -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointingSearchTest,
    ::testing::Values(
        // D finds Di, the first after Dir; i keeps Di, which equals DI exactly.
        PointingCase{"ExactMatchPreferred", {"Dir", "Di", "Disk"}, {{'d', 0, 0, 1}, {'i', 1, 1, 1}}},
        PointingCase{"PrefixFoundWhenNoneIsExact", {"Dir", "Di", "Disk"}, {{'d', 1, 0, 2}, {'i', 2, 1, 1},
                                                                           {'s', 1, 2, 2}}},
        PointingCase{"WrapsAndTriesStartLast", {"120", "125", "230"}, {{'1', 2, 0, 0}, {'2', 0, 1, 1}}},
        PointingCase{"CaseOfItemIgnored", {"x", "abc"}, {{'A', 0, 0, 1}, {'b', 1, 1, 1}}},
        PointingCase{"TypedSpace", {"Newer", "New file"}, {{'n', 1, 0, 0}, {'e', 0, 1, 1}, {'w', 1, 2, 0},
                                                           {' ', 1, 3, 1}}},
        PointingCase{"TypedTab", {"AB", "A\tB"}, {{'a', 1, 0, 0}, {'\t', 1, 1, 1}}},
        PointingCase{"AccentMatchesItsCapital", {"x", "\x90t\x82"}, {{0x82, 0, 0, 1}}},
        PointingCase{"FoldedAccentMissesItself", {"x", "\x82t"}, {{0x82, 0, 0, -1}}},
        PointingCase{"FoldedToPlainLetter", {"x", "ab", "Ab"}, {{0x83, 0, 0, 1}, {0x83, 1, 0, 2}}},
        PointingCase{"TextLongerThanEveryItem", {"ab"}, {{'a', 0, 0, 0}, {'b', 0, 1, 0}, {'c', 0, 2, -1}}},
        PointingCase{"OneItem", {"Disk"}, {{'d', 0, 0, 0}, {'x', 0, 0, -1}}},
        PointingCase{"PositionBeyondTheBuffer", {"x"}, {{'x', 0, 79, -1}, {'x', 0, -1, -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PointingText, HoldsTheFoldedTypedText) {
  std::vector<const char*> table = Table({"Dir", "Di", "Disk"});
  PointingSearch('d', table.data(), 0, 0);
  PointingSearch('i', table.data(), 1, 1);
  EXPECT_STREQ(PointingText, "DI");
  PointingSearch('s', table.data(), 1, 2);
  EXPECT_STREQ(PointingText, "DIS");
  // No item begins with U, yet the buffer changes: the search by initial writes its folded key
  // there whether or not it finds anything, ending any text typed so far.
  FindByInitial('u', table.data(), 0, 1);
  EXPECT_STREQ(PointingText, "U");
}

// A key whose low byte is zero carries no character, so both searches must return -1 and leave the
// D from the first search in place.
TEST(PointingText, ExtendedKeysWriteNothing) {
  std::vector<const char*> table = Table({"Dir"});
  PointingSearch('d', table.data(), 0, 0);
  EXPECT_EQ(PointingSearch(0x3D00, table.data(), 0, 1), -1);
  EXPECT_EQ(FindByInitial(0x3D00, table.data(), 0, 1), -1);
  EXPECT_STREQ(PointingText, "D");
}

}  // namespace
