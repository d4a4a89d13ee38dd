/*
 * Checks the code page 437 tables against the C library's iconv converter and against examples
 * written out by hand. The forward table Cp437Unicode is the base: it is compared byte by byte,
 * shown to hold no glyph twice from byte 1 up, and then used to test the way back through
 * UnicodeToCp437. Byte 0 stands apart in these tests because it shows the same blank as 0x20. The
 * narrow glyphs and the upper-case folding are tested on their own tables, followed or accompanied
 * by a pass over all 256 bytes.
 */
#include "platform/core/Glyphs.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

namespace {

// The character of a code page 437 byte as the C library's converter has it.
char32_t Ibm437ByConverter(iconv_t converter, uint8_t byte) {
  char in = char(byte);
  unsigned char out[4] = {};
  // iconv moves the pointers and lowers the counts as it works, so it needs variables of its own
  // to change.
  char* inAt = &in;
  auto* outAt = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  // An error, or output of other than four bytes, gives a value that is no Unicode character, so
  // the comparison in the caller fails.
  if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) == size_t(-1) || outLeft != 0) return 0xFFFFFFFF;
  // The lowest byte comes first, whatever the host's byte order: 0x82 gives E9 00 00 00, hence
  // 0xE9. The top byte is widened to unsigned before its shift, which could otherwise reach the
  // sign bit of an int.
  return char32_t(out[0] | out[1] << 8 | out[2] << 16 | uint32_t(out[3]) << 24);
}

// Where the converter gives control characters, a PC shows pictures: these,
// for 0x01 to 0x1F, then 0x7F. Byte 0 shows as a blank.
constexpr char32_t ControlPictures[] = {
    0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC,
    0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x2302,
};
// Keeps the indexes used below in range: 0x01 to 0x1F take entries 0 to 30, and 0x7F takes entry
// 31.
static_assert(std::size(ControlPictures) == 32);

TEST(Glyphs, EveryByteIsItsCodePage437Character) {
  // Naming the byte order keeps the converter from putting a byte order mark before the character.
  iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  ASSERT_NE(converter, iconv_t(-1)) << "no IBM437 converter: " << std::strerror(errno);
  for (int byte = 0; byte < 256; ++byte) {
    char32_t expected = byte == 0      ? U' '
                        : byte < 0x20  ? ControlPictures[byte - 1]
                        : byte == 0x7F ? ControlPictures[31]
                                       : Ibm437ByConverter(converter, uint8_t(byte));
    EXPECT_EQ(uint32_t(Cp437Unicode[byte]), uint32_t(expected)) << "byte 0x" << std::hex << byte;
  }
  iconv_close(converter);
}

// These examples need no converter, so they still tell something on a host that lacks IBM437.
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

// Starts at 1, as byte 0 would repeat the blank of 0x20. The no-break space of 0xFF, U+00A0, lies
// just past the control range and is distinct from the blank.
TEST(Glyphs, NoGlyphIsAControlCharacterAndEachIsDistinct) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) {
    char32_t c = Cp437Unicode[byte];
    EXPECT_FALSE(c < 0x20 || (c >= 0x7F && c < 0xA0)) << "byte " << byte;
    EXPECT_TRUE(seen.insert(c).second) << "byte " << byte << " repeats a glyph";
  }
}

// A blank goes back to 0x20, never to 0. A character outside the code page gives -1, so the result
// must be tested before it is narrowed to a byte.
TEST(Glyphs, UnicodeMapsBackToEveryByteButZero) {
  for (int byte = 1; byte < 256; ++byte) EXPECT_EQ(UnicodeToCp437(Cp437Unicode[byte]), byte);
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
  EXPECT_EQ(UnicodeToCp437(U'€'), -1);
  EXPECT_EQ(UnicodeToCp437(0x0A), -1);
}

// In the alternate set the letters stand for line pieces, and it has no double lines: 0xC9 gives
// the same 'l' as the single corner 0xDA. Other bytes fall back to a similar ASCII character.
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
  // In either set the character must be printable ASCII, so that no byte can send the terminal a
  // control code.
  for (int byte = 0; byte < 256; ++byte) {
    char ch = Cp437Narrow(uint8_t(byte)).ch;
    EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << "byte " << byte;
  }
}

// A letter whose accented capital is in the code page folds to it, as 0x82 to 0x90; one without
// loses its accent, as 0x83 to 'A'.
TEST(FoldUpper, LowerCaseLettersGiveTheirPartnersAndNothingElseChanges) {
  std::map<int, int> partners = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80}, {0x91, 0x92}, {0x94, 0x99},
      {0xA4, 0xA5}, {0x83, 'A'},  {0x85, 'A'},  {0xA0, 'A'},  {0x88, 'E'},  {0x89, 'E'},  {0x8A, 'E'},
      {0x8B, 'I'},  {0x8C, 'I'},  {0x8D, 'I'},  {0xA1, 'I'},  {0x93, 'O'},  {0x95, 'O'},  {0xA2, 'O'},
      {0x96, 'U'},  {0x97, 'U'},  {0xA3, 'U'},  {0x98, 'Y'},
  };
  for (int c = 'a'; c <= 'z'; ++c) partners[c] = c - 'a' + 'A';
  for (int c = 0; c < 256; ++c) {
    // The count is asked first because partners[c] alone would insert a zero for a byte that has
    // no partner.
    int expected = partners.count(c) ? partners[c] : c;  // 0xE1 among the unchanged
    EXPECT_EQ(FoldUpper(uint8_t(c)), expected) << std::hex << c;
  }
}

}  // namespace
