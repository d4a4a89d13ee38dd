// The main screen with the menu bar open, written once from what the screen
// must show, and rendered for both readers: as the headless machine's cells
// (code page 437 bytes and attributes) and as a terminal's rows (the
// glyphs in UTF-8).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace main_screen {

// The description of each menu item, in menu order, and where each item
// starts on row 1.
extern const char* const MenuDescriptions[5];
extern const int MenuColumns[5];

// Cell values row after row (attribute << 8 | character), as a headless
// snapshot holds them.
using Cells = std::array<uint16_t, 2000>;

// The main screen with item highlighted and its description on row 2.
Cells WithMenu(int item);
// Row of screen as a terminal shows it: each byte's glyph in UTF-8, the
// blanks at the end removed.
std::string Utf8Row(const Cells& screen, int row);

}  // namespace main_screen
