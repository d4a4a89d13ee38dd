// The message line on row 24 with its mode word in the top right corner.
#include "menus/MessageBox.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "screen/ConsoleKey.h"
#include "screen/Keyboard.h"
#include "screen/Speaker.h"
#include "screen/Video.h"

namespace {

// The mode word is right-aligned in a field of seven cells, saved and put back whole.
constexpr int16_t FieldWidth = 7;
constexpr int16_t FieldColumn = ScreenColumns - FieldWidth;
constexpr int16_t LineRow = LastRow;
constexpr int16_t LineWidth = ScreenColumns;
// Columns 60 to 79 keep the shift-state indicators beside a short message.
constexpr int16_t MessageBlankWidth = 60;

constexpr char ModeWord[] = "ERROR";

}  // namespace

KeyCode ErrorBox(const char* format, ...) {
  int16_t callerRow = CursorRow;
  int16_t callerCol = CursorCol;
  HideCursor();
  uint16_t savedAttr = TextAttr;
  int16_t hiddenRow = CursorRow;
  int16_t hiddenCol = CursorCol;

  uint8_t field[FieldWidth * 2];
  uint8_t line[LineWidth * 2];
  SaveArea(0, FieldColumn, -1, FieldWidth, field);
  SaveArea(LineRow, 0, -1, LineWidth, line);

  SetCursor(0, int16_t(LineWidth - std::strlen(ModeWord)));
  SetTextAttr(BlinkReverseAttr);
  PutString(ModeWord);

  SetTextAttr(NormalAttr);
  FillArea(LineRow, 0, -1, MessageBlankWidth, BlankCell());
  // Cut to the one line, so that a long path cannot wrap into row 0 outside
  // the saved field.
  char message[LineWidth + 1];
  va_list args;
  va_start(args, format);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  SetCursor(LineRow, 0);
  PutString(message);

  FlushKeyboard();
  SetCursor(hiddenRow, hiddenCol);
  Beep(1);
  KeyCode key = GetKeyWithHelp();
  if (key != KeyEnter && key != KeyEsc) key = KeyEnter;

  RestoreArea(LineRow, 0, -1, LineWidth, line);
  SetTextAttr(savedAttr);
  RestoreArea(0, FieldColumn, -1, FieldWidth, field);
  ShowIndicators();
  SetCursor(callerRow, callerCol);
  return key;
}
