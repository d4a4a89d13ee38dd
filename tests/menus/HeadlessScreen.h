// A headless machine with the screen layer started, and cell-by-cell views
// of its screen, for the tests of the help screen, message boxes and menus.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/core/Backend.h"
#include "platform/headless/Headless.h"
#include "platform/core/Memory.h"
#include "support/FreshMachine.h"
#include "screen/DosServices.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"

namespace headless_screen {

using Screen = std::array<uint16_t, 2000>;  // cell values, row after row

// BIOS-form keys as the keyboard delivers them.
constexpr uint16_t Enter = 0x1C0D;
constexpr uint16_t Esc = 0x011B;
constexpr uint16_t F1 = 0x3B00;
constexpr uint16_t F2 = 0x3C00;
constexpr uint16_t Down = 0x5000;
inline HeadlessEvent Key(uint16_t biosCode) { return headless::Key(biosCode); }
inline HeadlessEvent Char(char c) { return headless::Key(uint8_t(c)); }

inline uint8_t* Video() { return HostMemoryPointer(ColourSegment, 0, ScreenBytes); }

inline uint16_t Cell(int row, int col) {
  const uint8_t* cell = Video() + (row * 80 + col) * 2;
  return uint16_t(cell[0] | cell[1] << 8);
}
inline uint8_t Attr(int row, int col) { return uint8_t(Cell(row, col) >> 8); }

inline std::string Text(int row, int from = 0, int to = 79) {
  std::string text;
  for (int col = from; col <= to; ++col) text += char(Cell(row, col) & 0xFF);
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

// A fresh colour machine with the program-wide state as the program starts.
inline void StartMachine(const MachineConfig& config = MachineConfig{}) { StartFreshMachine(config); }

}  // namespace headless_screen
