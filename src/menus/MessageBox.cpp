// The message line on row 24 with its mode word in the top right corner.
#include "menus/MessageBox.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "menus/ProgramExit.h"
#include "platform/core/Dos.h"
#include "screen/ConsoleKey.h"
#include "screen/DosServices.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"

namespace {

// The mode word is right-aligned in a field as wide as "WARNING".
constexpr int16_t FieldWidth = 7;
constexpr int16_t FieldColumn = ScreenColumns - FieldWidth;
constexpr int16_t LineRow = LastRow;
constexpr int16_t LineWidth = ScreenColumns;
// Columns 60 to 79 keep the shift-state indicators beside a short message.
constexpr int16_t MessageBlankWidth = 60;

struct MessageForm {
  const char* modeWord;
  bool endsProgramWhenScreenOff;
};

constexpr MessageForm ErrorForm{"ERROR", true};
constexpr MessageForm WarningForm{"WARNING", false};

// What the call returns once the message has closed: the key that closed it,
// or the key read after that.
enum class Answer { ClosingKey, NextKey };

// With the screen switched off an error goes to standard output through DOS,
// "$"-terminated, and ends the program.
[[noreturn]] __attribute__((format(printf, 1, 0))) void DisplayAndExit(const char* format,
                                                                       va_list args) {
  char text[LineWidth + 2];  // at most one line, the "$" and the zero
  int length = std::clamp(std::vsnprintf(text, LineWidth + 1, format, args), 0, int(LineWidth));
  text[length] = '$';
  text[length + 1] = '\0';
  DosDisplayString(text);
  ChangeDir(ExitDirectory, 1);
  ProgramExit(1);
}

__attribute__((format(printf, 3, 0))) KeyCode ShowMessage(const MessageForm& form, Answer answer,
                                                          const char* format, va_list args) {
  if (ScreenOff) {
    if (form.endsProgramWhenScreenOff) DisplayAndExit(format, args);
    return 0;
  }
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

  SetCursor(0, int16_t(LineWidth - std::strlen(form.modeWord)));
  SetTextAttr(BlinkReverseAttr);
  PutString(form.modeWord);

  SetTextAttr(NormalAttr);
  FillArea(LineRow, 0, -1, MessageBlankWidth, BlankCell());
  // Cut to the one line, so that a long path cannot wrap into row 0 outside
  // the saved field.
  char message[LineWidth + 1];
  std::vsnprintf(message, sizeof message, format, args);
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
  return answer == Answer::NextKey ? GetKeyWithHelp() : key;
}

}  // namespace

KeyCode ErrorBox(const char* format, ...) {
  va_list args;
  va_start(args, format);
  KeyCode key = ShowMessage(ErrorForm, Answer::ClosingKey, format, args);
  va_end(args);
  return key;
}

// Part of this layer's interface; nothing in kvusers calls it.
KeyCode WarningBox(const char* format, ...) {
  va_list args;
  va_start(args, format);
  KeyCode key = ShowMessage(WarningForm, Answer::ClosingKey, format, args);
  va_end(args);
  return key;
}

// Part of this layer's interface; nothing in kvusers calls it.
KeyCode ErrorBoxNextKey(const char* format, ...) {
  va_list args;
  va_start(args, format);
  KeyCode key = ShowMessage(ErrorForm, Answer::NextKey, format, args);
  va_end(args);
  return key;
}

// Part of this layer's interface; nothing in kvusers calls it.
KeyCode WarningBoxNextKey(const char* format, ...) {
  va_list args;
  va_start(args, format);
  KeyCode key = ShowMessage(WarningForm, Answer::NextKey, format, args);
  va_end(args);
  return key;
}
