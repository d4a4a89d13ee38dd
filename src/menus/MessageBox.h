// The message line: a message on row 24 with a blinking mode word in the top
// right corner, one beep, and a wait for the key that closes it.
#pragma once

#include "platform/core/KeyCodes.h"

// Shows the formatted message with "ERROR" until a key is pressed and puts
// back everything it covered. Returns KeyEsc for Esc, KeyEnter for any other
// key.
KeyCode ErrorBox(const char* format, ...) __attribute__((format(printf, 1, 2)));
