// How a PC text attribute byte looks on a terminal.
#pragma once
#include <cstdint>

enum class TerminalColours {
  Sixteen,     // bright foregrounds as colours 8-15
  Eight,       // bright foregrounds as bold
  Monochrome,  // the monochrome adapter's meanings; no colour
};

// Colours are curses colour numbers (red 1, blue 4, ...), not PC ones.
struct CellStyle {
  uint8_t foreground = 7, background = 0;
  bool bold = false, blink = false, underline = false, reverse = false;
  bool invisible = false;  // shown as a blank
  bool operator==(const CellStyle&) const = default;
};

// Foreground bits 0-3, background bits 4-6, blink bit 7.
CellStyle MapAttribute(uint8_t attribute, TerminalColours colours);
