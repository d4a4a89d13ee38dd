// Control codes: clears and cursor movement, each wrapping around the screen.
#include "platform/core/KeyCodes.h"
#include "screen/Video.h"

namespace {

struct Clear {
  uint16_t code;
  int16_t top, bottom;
  bool home;  // TextAttr back to NormalAttr and the position to (0, 0)
};

constexpr Clear Clears[] = {
    {ControlClearScreen, 0, LastRow, true},
    {ControlClearTo22, 0, 22, true},
    {ControlClearTo23, 0, 23, true},
    {ControlClearWork, WorkTop, WorkBottom, false},
};

int16_t WrapRow(int16_t row) { return row < 0 ? LastRow : row > LastRow ? 0 : row; }

// Performs a clear or a movement, or returns false when code is neither.
bool Perform(uint16_t code) {
  for (const Clear& clear : Clears) {
    if (clear.code != code) continue;
    FillRows(clear.top, clear.bottom, BlankCell());
    if (clear.home) {
      TextAttr = NormalAttr;
      CursorRow = CursorCol = 0;
    }
    return true;
  }
  switch (code) {
    case ControlClearLine:
      FillArea(CursorRow, CursorCol, -1, int16_t(LastColumn + 1 - CursorCol), BlankCell());
      return true;
    case ControlNewLine:
      CursorCol = 0;
      CursorRow = WrapRow(int16_t(CursorRow + 1));
      return true;
    case KeyLeft:
      if (--CursorCol < 0) {
        CursorCol = LastColumn;
        CursorRow = WrapRow(int16_t(CursorRow - 1));
      }
      return true;
    case KeyRight:
      if (++CursorCol > LastColumn) {
        CursorCol = 0;
        CursorRow = WrapRow(int16_t(CursorRow + 1));
      }
      return true;
    case KeyUp:
      CursorRow = WrapRow(int16_t(CursorRow - 1));
      return true;
    case KeyDown:
      CursorRow = WrapRow(int16_t(CursorRow + 1));
      return true;
    default:
      return false;
  }
}

}  // namespace

uint16_t ScreenControl(uint16_t code) {
  if (code == KeyBackspace) {
    ScreenControl(KeyLeft);
    PutChar(' ');
    ScreenControl(KeyLeft);
  } else if (Perform(code)) {
    SetCursor(CursorRow, CursorCol);
  } else {
    PutChar(int16_t(code));
  }
  return code;
}
