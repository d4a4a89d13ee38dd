// Characters and formatted text at the output position, in TextAttr.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/core/Bios.h"
#include "screen/Video.h"

namespace {

void MoveHardwareCursor() { BiosSetCursor(0, uint8_t(CursorRow), uint8_t(CursorCol)); }

// Output longer than the buffer is cut; a formatting error gives no text.
void Format(char* buffer, size_t size, const char* format, va_list args) {
  if (std::vsnprintf(buffer, size, format, args) < 0) buffer[0] = '\0';
}

}  // namespace

void SetTextAttr(uint16_t attributeWord) { TextAttr = attributeWord; }

uint16_t ScreenControl(uint16_t code) {
  if (code == ControlClearScreen) {
    FillRows(0, LastRow, BlankCell());
    TextAttr = NormalAttr;
    SetCursor(0, 0);
  }
  return code;
}

void SetCursor(int16_t row, int16_t column) {
  CursorRow = row;
  CursorCol = column;
  MoveHardwareCursor();
}

void HideCursor() { SetCursor(LastRow + 1, 0); }

int16_t PutChar(int16_t character) {
  FillCells(CellOffset(CursorRow, CursorCol), 1, uint16_t((TextAttr & 0xFF00) | uint8_t(character)));
  // The screen never scrolls: output wraps to the top-left corner.
  if (++CursorCol >= ScreenColumns) {
    CursorCol = 0;
    if (++CursorRow >= ScreenRows) CursorRow = 0;
  }
  MoveHardwareCursor();
  return character;
}

void PutString(const char* text) {
  for (; *text; ++text) PutChar(uint8_t(*text));
}

void ScreenPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Format(PrintBuffer, sizeof PrintBuffer, format, args);
  va_end(args);
  PutString(PrintBuffer);
}

void PutCentered(int16_t row, int16_t centreColumn, const char* format, ...) {
  char text[82];
  va_list args;
  va_start(args, format);
  Format(text, sizeof text, format, args);
  va_end(args);
  SetCursor(row, int16_t(centreColumn - int16_t(std::strlen(text)) / 2));
  PutString(text);
}
