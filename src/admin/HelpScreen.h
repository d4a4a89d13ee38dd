// The help key and the help screen: F1 answered wherever the program waits for a key.
#pragma once

#include "screen/KeyCodes.h"

// Reads a key from the DOS console in console form; F1 shows the help screen
// and reads again, so it is never returned.
KeyCode GetKeyWithHelp();
// Shows the help text over the whole screen until Esc, then puts back the
// screen, the output position and TextAttr.
void ShowHelpScreen();
// Writes the help text on a blank screen; leaves TextAttr at NormalAttr.
void DrawHelpText();
