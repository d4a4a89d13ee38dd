// The one-letter drive prompt on the menu bar's description line.
#include "admin/DriveLetter.h"

#include <cstring>

#include "screen/CharClass.h"
#include "screen/ConsoleKey.h"
#include "screen/Speaker.h"
#include "screen/Text.h"
#include "screen/Video.h"

namespace {

constexpr const char* DrivePrompt = "Enter drive letter for K&V Disk 1: ";
constexpr int16_t PromptRow = 2;

bool IsLetter(KeyCode key) { return key < 256 && (CharClass[key] & (ClassUpper | ClassLower)) != 0; }

}  // namespace

int16_t AskDriveLetter() {
  ShowPrompt(DrivePrompt);
  const auto inputColumn = int16_t(std::strlen(DrivePrompt) + 2);
  int16_t letter = 0;  // the letter held, 0 while none is
  for (;;) {
    SetCursor(PromptRow, letter ? int16_t(inputColumn + 1) : inputColumn);
    const KeyCode key = GetKeyWithHelp();
    if (key == KeyEsc) return 0;
    if (key == KeyEnter && letter) return letter;
    if (key == KeyBackspace && letter) {
      letter = 0;
      SetCursor(PromptRow, inputColumn);
      PutChar(' ');
    } else if (!letter && IsLetter(key)) {
      letter = int16_t(key);
      PutChar(letter);
    } else {
      Beep(1);
    }
  }
}
