// Code page 437: how each byte of a screen cell is shown on a terminal, and
// the upper-case partners of its letters.
#pragma once
#include <cstdint>

// The Unicode code point of each byte's glyph: 0x00 a blank, 0x01 ☺ ... 0x1F ▼,
// 0x7F ⌂, 0xFF a no-break space. No entry is a control character.
extern const char32_t Cp437Unicode[256];

// The byte whose glyph is code point c, or -1 when code page 437 has none.
int UnicodeToCp437(char32_t c);

// A glyph for a terminal without UTF-8: a letter of the VT100 alternate
// character set (line drawing and blocks) or a printable ASCII character.
struct NarrowGlyph {
  bool alternate;
  char ch;
};
NarrowGlyph Cp437Narrow(uint8_t byte);

// A lower-case letter's upper-case partner (a to z, and the accented letters
// that have one); every other character unchanged.
uint8_t FoldUpper(uint8_t character);
