// The help key and the help screen: F1 answered wherever the program waits for a key.
#pragma once

// Makes F1 show the help screen wherever GetKeyWithHelp reads a key.
void InstallHelpKey();
// Shows the help text over the whole screen until Esc, then puts back the
// screen, the output position and TextAttr.
void ShowHelpScreen();
// Writes the help text on a blank screen; leaves TextAttr at NormalAttr.
void DrawHelpText();
