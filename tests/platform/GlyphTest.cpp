#include "platform/Glyphs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace {

TEST(Glyphs, KnownBytesShowTheirCodePageGlyphs) {
  struct {
    uint8_t byte;
    char32_t glyph;
  } cases[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x09, U'○'}, {0x11, U'◄'}, {0x1F, U'▼'}, {0x41, U'A'},
      {0x7F, U'⌂'}, {0x82, U'é'}, {0xB3, U'│'}, {0xC4, U'─'}, {0xC9, U'╔'}, {0xD9, U'┘'},
      {0xDA, U'┌'}, {0xDB, U'█'}, {0xE1, U'ß'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (auto c : cases) EXPECT_EQ(Cp437Unicode[c.byte], c.glyph) << "byte " << int(c.byte);
}

TEST(Glyphs, NoGlyphIsAControlCharacterAndEachIsDistinct) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    char32_t c = Cp437Unicode[byte];
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "byte " << byte;
    EXPECT_TRUE(seen.insert(c).second) << "byte " << byte << " repeats a glyph";
  }
}

TEST(Glyphs, UnicodeMapsBackToEveryByteButZero) {
  for (int byte = 1; byte < 256; ++byte) EXPECT_EQ(UnicodeToCp437(Cp437Unicode[byte]), byte);
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(0x0A), -1);
}

TEST(Glyphs, NarrowGlyphsUseTheAlternateSetForLinesAndBlocksOnly) {
  struct {
    uint8_t byte;
    bool alternate;
    char ch;
  } cases[] = {
      {0xDA, true, 'l'}, {0xBF, true, 'k'}, {0xC0, true, 'm'}, {0xD9, true, 'j'}, {0xC4, true, 'q'},
      {0xB3, true, 'x'}, {0xC5, true, 'n'}, {0xC9, true, 'l'}, {0xCD, true, 'q'}, {0xBA, true, 'x'},
      {0xB1, true, 'a'}, {0xDB, true, '0'}, {0x00, false, ' '}, {0x09, false, 'o'}, {0x11, false, '<'},
      {0x82, false, 'e'}, {0x9A, false, 'U'}, {0xE1, false, 'B'}, {0xFF, false, ' '}, {0x41, false, 'A'},
  };
  for (auto c : cases) {
    NarrowGlyph glyph = Cp437Narrow(c.byte);
    EXPECT_EQ(glyph.alternate, c.alternate) << "byte " << int(c.byte);
    EXPECT_EQ(glyph.ch, c.ch) << "byte " << int(c.byte);
  }
  for (int byte = 0; byte < 256; ++byte) {
    char ch = Cp437Narrow(uint8_t(byte)).ch;
    EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "byte " << byte;
  }
}

}  // namespace
