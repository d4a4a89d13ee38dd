// What the terminal description says, read without touching the terminal.
#pragma once
#include <string>

struct TerminalInfo {
  std::string problem;      // empty when the terminal can show the screen
  std::string cursorQuery;  // asks the terminal where its cursor is; empty if it cannot
  // Turn bracketed paste on and off; empty where the terminal does not offer it.
  std::string pasteOn, pasteOff;
};

// Looks term up in the terminal database; changes nothing.
TerminalInfo ProbeTerminal(const char* term);

// Once curses has the terminal: the bytes that give the screen back in any
// state (bracketed paste off, attributes off, cursor shown, the alternate
// screen left).
std::string TerminalRestoreBytes();
