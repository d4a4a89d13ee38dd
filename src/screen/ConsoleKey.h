// The key read of every interactive wait: keys from the DOS console in
// console form, with the help key answered by whatever the program installed.
#pragma once

#include "platform/core/KeyCodes.h"

// Called for F1 by GetKeyWithHelp; null until the program installs its help
// screen, and F1 is then returned like any other key.
extern void (*HelpHook)();

// One key from the DOS console in console form, F1 included.
KeyCode ReadConsoleKey();
// As ReadConsoleKey, but F1 runs HelpHook and the read goes on, so that
// callers see only the keys pressed outside the help screen.
KeyCode GetKeyWithHelp();
