/*
 * Splits an attribute byte into foreground, background, bright and blink bits, then expresses them
 * as curses colours or, for the monochrome adapter, as underline, reverse and invisible.
 */
#include "platform/terminal/AttrMap.h"

namespace {

// PC order black, blue, green, cyan, red, magenta, brown, light grey, as
// curses numbers its colours.
constexpr uint8_t CursesColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

CellStyle Monochrome(uint8_t attribute) {
  CellStyle style;
  uint8_t foreground = attribute & 0x07;
  uint8_t background = (attribute >> 4) & 0x07;
  style.blink = attribute & 0x80;
  style.bold = attribute & 0x08;
  if (foreground == 0 && background == 0) {
    // Drops the blink and bold set above, so 0x88 gives the same blank as 0x00.
    style = CellStyle{};
    style.invisible = true;
  } else if (foreground == 0 && background == 7) {
    style.reverse = true;
  } else if (foreground == 1 && background == 0) {
    style.underline = true;
  }
  return style;
}

}  // namespace

CellStyle MapAttribute(uint8_t attribute, TerminalColours colours) {
  if (colours == TerminalColours::Monochrome) return Monochrome(attribute);
  CellStyle style;
  bool bright = attribute & 0x08;
  style.foreground = CursesColour[attribute & 0x07];
  style.background = CursesColour[(attribute >> 4) & 0x07];
  style.blink = attribute & 0x80;
  // With 0x1E, foreground 6 becomes 3; Sixteen makes it 11, Eight keeps 3 and sets bold.
  if (bright && colours == TerminalColours::Sixteen)
    style.foreground += 8;
  else
    style.bold = bright;
  return style;
}
