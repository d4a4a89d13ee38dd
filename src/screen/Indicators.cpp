// The NUM, CAPS and SCROLL indicators at the right end of the bottom row.
#include <algorithm>
#include <cstring>

#include "screen/Keyboard.h"
#include "screen/Video.h"

namespace {

constexpr char IndicatorBlank[7] = "      ";

constexpr int16_t IndicatorRow = LastRow;
constexpr size_t MaxIndicatorLength = 10;

struct Indicator {
  int16_t column;
  const char* text;
  uint16_t shiftBit;
};

constexpr Indicator Num{61, "NUM", 0x20};
constexpr Indicator Caps{65, "CAPS", 0x40};
constexpr Indicator Scroll{70, "SCROLL", 0x10};

bool IsOn(const Indicator& field) { return ShiftState & field.shiftBit; }

// Draws a field on or off; SCROLL records what it shows.
void DrawField(const Indicator& field, bool on) {
  if (on)
    DrawIndicator(field.column, field.text, ReverseAttr);
  else
    DrawIndicator(field.column, IndicatorBlank + sizeof IndicatorBlank - 1 - std::strlen(field.text), NormalAttr);
  if (&field == &Scroll) ScrollShownBlank = on ? 0 : 1;
}

}  // namespace

void DrawIndicator(int16_t column, const char* text, uint16_t attributeWord) {
  uint8_t cells[MaxIndicatorLength * 2];
  size_t length = size_t(std::find(text, text + MaxIndicatorLength, '\0') - text);
  for (size_t i = 0; i < length; ++i) {
    uint16_t cell = attributeWord | uint8_t(text[i]);
    cells[i * 2] = uint8_t(cell);
    cells[i * 2 + 1] = uint8_t(cell >> 8);
  }
  RestoreArea(IndicatorRow, column, -1, int16_t(length), cells);
}

// NUM and CAPS are always rewritten, SCROLL only when it has changed.
void ShowIndicators() {
  DrawField(Num, IsOn(Num));
  DrawField(Caps, IsOn(Caps));
  int16_t blank = IsOn(Scroll) ? 0 : 1;
  if (blank != ScrollShownBlank) DrawField(Scroll, !blank);
}
