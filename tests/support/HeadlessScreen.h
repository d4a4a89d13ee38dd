// Readers of the headless machine's colour screen, where every fresh
// machine shows its text: cells, characters, attributes, rows as text,
// whole-screen snapshots and their differences, the hardware cursor. Free of
// GoogleTest, so that the fuzz targets use it too.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/Backend.h"
#include "platform/core/Memory.h"
#include "platform/headless/Headless.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"

namespace headless_screen {

using Screen = std::array<uint16_t, 2000>;  // cell values, row after row

inline uint8_t* Video() { return HostMemoryPointer(ColourSegment, 0, ScreenBytes); }

inline uint16_t Cell(int row, int col) {
  const uint8_t* cell = Video() + (row * 80 + col) * 2;
  return uint16_t(cell[0] | cell[1] << 8);
}
inline uint8_t Character(int row, int col) { return uint8_t(Cell(row, col)); }
inline uint8_t Attr(int row, int col) { return uint8_t(Cell(row, col) >> 8); }

// The characters of row from column first to column last, and the same
// without the blanks (or NULs) at its end.
inline std::string Text(int row, int first = 0, int last = 79) {
  std::string text;
  for (int col = first; col <= last && col < 80; ++col) text += char(Character(row, col));
  return text;
}
inline std::string TrimmedText(int row, int first = 0, int last = 79) {
  std::string text = Text(row, first, last);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

inline Screen Snapshot() {
  Screen screen;
  for (int i = 0; i < 2000; ++i) screen[i] = Cell(i / 80, i % 80);
  return screen;
}

// Every cell different from its neighbours, so that a misplaced copy shows.
inline void FillPattern() {
  uint8_t* video = Video();
  for (int i = 0; i < 2000; ++i) {
    video[i * 2] = uint8_t('!' + i % 90);
    video[i * 2 + 1] = uint8_t(0x10 + i % 0x6F);
  }
}

struct Cursor {
  int row, col;
  bool operator==(const Cursor&) const = default;
};
inline Cursor HardwareCursor() {
  uint8_t row = 0, col = 0;
  HostCursor(&row, &col);
  return {row, col};
}

// Cells that differ between two screens, as "(row,col) was->now" lines.
inline std::string Differences(const Screen& before, const Screen& after) {
  std::string text;
  char line[48];
  for (int i = 0; i < 2000; ++i)
    if (before[i] != after[i]) {
      std::snprintf(line, sizeof line, "(%d,%d) %04x->%04x\n", i / 80, i % 80, before[i], after[i]);
      text += line;
    }
  return text;
}

}  // namespace headless_screen
