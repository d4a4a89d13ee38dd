// The message line: a message on row 24 with a blinking mode word in the top
// right corner, one beep, and a wait for the key that closes it.
#pragma once

#include "platform/core/KeyCodes.h"

// Shows the formatted message with "ERROR" until a key is pressed and puts
// back everything it covered. Returns KeyEsc for Esc, KeyEnter for any other
// key. With screen output off, writes the message to standard output and ends
// the program with status 1.
KeyCode ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same with "WARNING"; with screen output off it returns 0 at once.
KeyCode WarningBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The same two forms, but once the message has closed they read one more key
// with GetKeyWithHelp and return it, whatever it is. With screen output off
// they behave as ErrorBox and WarningBox do: no key is read.
KeyCode ErrorBoxNextKey(const char* format, ...) __attribute__((format(printf, 1, 2)));
KeyCode WarningBoxNextKey(const char* format, ...) __attribute__((format(printf, 1, 2)));
