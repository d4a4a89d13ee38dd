// The code page 437 class table.
#include <gtest/gtest.h>

#include <set>

#include "platform/core/Glyphs.h"
#include "screen/CharClass.h"

// Most of the cases sit at the ends of the table's runs. 'F' gives 0x81 and 'G' 0x01, so bit 0x80
// marks the hexadecimal digits, which '0' to '9' carry as well (0x84). The five codes from 0x09 to
// 0x0D add 0x08 to the 0x20 of their neighbours.
TEST(CharClass, AsciiHasTheUsualClasses) {
  struct Case {
    int character;
    uint8_t classes;
  };
  const Case cases[] = {
      {0x00, 0x20}, {0x08, 0x20}, {0x09, 0x28}, {0x0A, 0x28}, {0x0B, 0x28}, {0x0C, 0x28},
      {0x0D, 0x28}, {0x0E, 0x20}, {0x1B, 0x20}, {0x1F, 0x20}, {' ', 0x48},  {'!', 0x10},
      {'/', 0x10},  {'0', 0x84},  {'9', 0x84},  {':', 0x10},  {'@', 0x10},  {'A', 0x81},
      {'F', 0x81},  {'G', 0x01},  {'Z', 0x01},  {'[', 0x10},  {'`', 0x10},  {'a', 0x82},
      {'f', 0x82},  {'g', 0x02},  {'z', 0x02},  {'{', 0x10},  {'~', 0x10},  {0x7F, 0x20},
  };
  for (const Case& c : cases) EXPECT_EQ(CharClass[c.character], c.classes) << std::hex << c.character;
}

TEST(CharClass, AboveAsciiOnlyTheLettersAndFFAreNotPunctuation) {
  const std::set<int> upper = {0x80, 0x8E, 0x8F, 0x90, 0x92, 0x99, 0x9A, 0xA5};
  std::set<int> lower = {0x91, 0xE1};
  for (int c = 0x81; c <= 0x8D; ++c) lower.insert(c);
  for (int c = 0x93; c <= 0x98; ++c) lower.insert(c);
  for (int c = 0xA0; c <= 0xA4; ++c) lower.insert(c);
  for (int c = 0x80; c <= 0xFF; ++c) {
    // Compared for equality, so a code above ASCII has one class bit and no second one.
    uint8_t expected = upper.count(c) ? ClassUpper : lower.count(c) ? ClassLower : c == 0xFF ? ClassControl : ClassPunct;
    EXPECT_EQ(CharClass[c], expected) << std::hex << c;
  }
}

// The two tables live apart (the file layer folds names too): what one marks
// lower-case, the other folds, 0xE1 alone having no partner.
TEST(CharClass, FoldUpperChangesExactlyTheLowerCaseLettersButE1) {
  for (int c = 0; c < 256; ++c) {
    bool folds = FoldUpper(uint8_t(c)) != c;
    // Checks both directions: 'a' folds and is marked lower-case, '[' does neither. For 0xE1 the
    // right side is forced to false, so FoldUpper has to leave it alone.
    EXPECT_EQ(folds, (CharClass[c] & ClassLower) != 0 && c != 0xE1) << std::hex << c;
  }
}
