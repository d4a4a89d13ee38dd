/*
 * Checks how one-byte text attributes become cell styles for terminals with sixteen colours, eight
 * colours or a monochrome display. Two small builders make the expected style, one from colours
 * and one from plain flags, and each test lists attribute bytes beside such styles. A shared loop
 * maps each byte for the terminal kind under test and compares the whole style.
 */
#include "platform/terminal/AttrMap.h"

#include <gtest/gtest.h>

namespace {

// Curses colour numbers.
constexpr uint8_t Black = 0, Red = 1, Green = 2, Brown = 3, Blue = 4, Magenta = 5, Cyan = 6, Grey = 7;

CellStyle Colour(uint8_t fg, uint8_t bg, bool bold = false, bool blink = false) {
  CellStyle style;
  style.foreground = fg;
  style.background = bg;
  style.bold = bold;
  style.blink = blink;
  return style;
}

// Sets no colours, so a monochrome case expects foreground and background at their CellStyle
// defaults.
CellStyle Mono(bool bold, bool blink, bool underline, bool reverse, bool invisible = false) {
  CellStyle style;
  style.bold = bold;
  style.blink = blink;
  style.underline = underline;
  style.reverse = reverse;
  style.invisible = invisible;
  return style;
}

struct Case {
  uint8_t attribute;
  CellStyle expected;
};

void Check(TerminalColours colours, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    CellStyle actual = MapAttribute(c.attribute, colours);
    // EXPECT lets the rest of the table run after a mismatch. The casts print bytes as numbers,
    // and std::hex stays in force, so foreground 11 shows as b.
    EXPECT_EQ(actual, c.expected) << "attribute 0x" << std::hex << int(c.attribute) << ": got fg "
                                  << int(actual.foreground) << " bg " << int(actual.background) << " bold "
                                  << actual.bold << " blink " << actual.blink << " underline " << actual.underline
                                  << " reverse " << actual.reverse << " invisible " << actual.invisible;
  }
}

// Bits 0 to 2 pick the foreground, bit 3 brightens it, bits 4 to 6 pick the background and bit 7
// blinks. Attribute and curses numbers differ in order: 0x4A has background 4, which is Red (1),
// and bright foreground 2, which is Green + 8 = 10.
TEST(AttrMap, SixteenColoursPutBrightForegroundsAbove8) {
  Check(TerminalColours::Sixteen, {
                                      {0x07, Colour(Grey, Black)},
                                      {0x0F, Colour(Grey + 8, Black)},
                                      {0x1E, Colour(Brown + 8, Blue)},
                                      {0x70, Colour(Black, Grey)},
                                      {0x4A, Colour(Green + 8, Red)},
                                      {0x35, Colour(Magenta, Cyan)},
                                      {0x21, Colour(Blue, Green)},
                                      {0x53, Colour(Cyan, Magenta)},
                                      {0x64, Colour(Red, Brown)},
                                      {0x08, Colour(Black + 8, Black)},
                                      {0xF0, Colour(Black, Grey, false, true)},
                                      {0x8F, Colour(Grey + 8, Black, false, true)},
                                  });
}

// The colour number stays below 8 and bit 3 becomes bold: 0xCE is blink, background 4 (Red),
// bright, foreground 6 (Brown).
TEST(AttrMap, EightColoursShowBrightAsBold) {
  Check(TerminalColours::Eight, {
                                    {0x07, Colour(Grey, Black)},
                                    {0x0F, Colour(Grey, Black, true)},
                                    {0x1E, Colour(Brown, Blue, true)},
                                    {0xCE, Colour(Brown, Red, true, true)},
                                });
}

// Foreground 0 on background 0 hides the cell and drops blink too, so 0x80 expects the same style
// as 0x00.
TEST(AttrMap, MonochromeAdapterMeanings) {
  Check(TerminalColours::Monochrome, {
                                         {0x07, Mono(false, false, false, false)},
                                         {0x0F, Mono(true, false, false, false)},
                                         {0x01, Mono(false, false, true, false)},
                                         {0x09, Mono(true, false, true, false)},
                                         {0x70, Mono(false, false, false, true)},
                                         {0xF0, Mono(false, true, false, true)},
                                         {0x87, Mono(false, true, false, false)},
                                         {0x00, Mono(false, false, false, false, true)},
                                         {0x80, Mono(false, false, false, false, true)},
                                         {0x71, Mono(false, false, false, false)},  // underline needs bg 0
                                     });
}

}  // namespace
