/*
 * Draws the expected main screen into an array of 25 rows of 80 cells and turns its rows into
 * text. WithMenu starts from blanks and lays frames, menu and texts over them through Put, where a
 * later write replaces an earlier one. Utf8Row reads the same array but drops the attributes, so a
 * reader of its text must check the highlight separately.
 */
#include "support/MainScreen.h"

#include <string_view>

#include "platform/core/Glyphs.h"
#include "support/PtyTerminal.h"

namespace main_screen {

const char* const MenuDescriptions[5] = {"Add K&V user", "Remove K&V user", "Free locked K&V user",
                                         "Display K&V user status", "Terminate K&V User Management"};
// Each start leaves two blanks after the item before: "Add" takes columns 2 to 4, so "Delete"
// starts at 7.
const int MenuColumns[5] = {2, 7, 15, 23, 31};

namespace {

// The high four bits are the background and the low four the foreground, so 0x70 is 0x07 with the
// two exchanged.
constexpr uint8_t Normal = 0x07, Bright = 0x0F, Reverse = 0x70;
const char* const MenuItems[5] = {"Add", "Delete", "Unlock", "Status", "Exit"};

void Put(Cells& screen, int row, int column, std::string_view text, uint8_t attr) {
  // The unsigned char matters: a signed '\xC4' would widen to 0xFFC4 and overwrite the attribute.
  // 'A' at row 1, column 2 in Normal sets cell 82 to 0x0741. Nothing clips the text, so one that
  // passes column 79 continues on the next row.
  for (unsigned char c : text) screen[size_t(row * 80 + column++)] = uint16_t(attr << 8 | c);
}

// A frame round rows top to bottom, the full width of the screen.
void Frame(Cells& screen, int top, int bottom, uint8_t attr) {
  // Two corners and 78 line characters make the 80 columns.
  Put(screen, top, 0, "\xDA" + std::string(78, '\xC4') + "\xBF", attr);
  for (int row = top + 1; row < bottom; ++row) {
    Put(screen, row, 0, "\xB3", attr);
    Put(screen, row, 79, "\xB3", attr);
  }
  Put(screen, bottom, 0, "\xC0" + std::string(78, '\xC4') + "\xD9", attr);
}

}  // namespace

// A bright frame round rows 0-3 holding the menu; the title, the maker's
// notice and the instructions in a normal frame below.
Cells WithMenu(int item) {
  Cells screen;
  screen.fill(uint16_t(Normal << 8 | ' '));
  Frame(screen, 0, 3, Bright);
  for (int i = 0; i < 5; ++i) Put(screen, 1, MenuColumns[i], MenuItems[i], i == item ? Reverse : Normal);
  Put(screen, 2, 2, MenuDescriptions[item], Normal);
  Frame(screen, 4, 23, Normal);
  Put(screen, 5, 26, "K&V User Management Program", Bright);
  const struct {
    int row, column;
    std::string_view text;
  } texts[] = {
      {6, 30, "K&V Software Works"},
      {7, 30, "Copyright (c) 2026"},
      {8, 30, "All rights reserved"},
      {9, 34, "Version 4.0"},
      {11, 4, "The User Management Program enables you to maintain a file of users who"},
      {12, 4, "can run K&V.  Choose from the menu at the top of this screen to add or"},
      {13, 4, "delete an K&V user, to unlock a user, or to check the status of all the"},
      {14, 4, "K&V users in the user file."},
      // The byte 9 shows as a ring, 0x11 0xC4 0xD9 as the Enter key's arrow.
      {16, 6, "\t  Use the right or left cursor keys to highlight the menu option"},
      {17, 9, "you want to select, or type the first letter of the option."},
      {19, 6, "\t  Press \x11\xC4\xD9 [Enter] to perform the selected operation."},
      {22, 4, "Press F1 for HELP."},
  };
  for (const auto& text : texts) Put(screen, text.row, text.column, text.text, Normal);
  return screen;
}

std::string Utf8Row(const Cells& screen, int row) {
  std::string text;
  // The cast keeps the low byte, the character, and drops the attribute.
  for (int column = 0; column < 80; ++column) text += Utf8(Cp437Unicode[uint8_t(screen[size_t(row * 80 + column)])]);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace main_screen
