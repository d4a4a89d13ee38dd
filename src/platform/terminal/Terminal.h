// The terminal backend: ncursesw on the controlling terminal.
#pragma once

// Checks that standard input is a terminal that can show the screen, takes it
// over and starts the machine. On failure prints one line on standard error
// and returns false, having changed nothing.
bool TerminalStart();
