// The DOS console read with the help key in front of it.
#include "screen/ConsoleKey.h"

#include <cstdint>

#include "platform/core/Dos.h"

// An extended key arrives as a 0 byte followed by its scan code.
KeyCode ReadConsoleKey() {
  uint8_t character = DosConsoleInput();
  if (character != 0) return character;
  return KeyCode(DosConsoleInput() << 8);
}

KeyCode GetKeyWithHelp() {
  for (;;) {
    KeyCode key = ReadConsoleKey();
    if (key != KeyF1 || !HelpHook) return key;
    HelpHook();
  }
}
