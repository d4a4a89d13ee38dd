// Keys in the form the keyboard delivers them (scan code high, character
// low), and the script events that type them. Free of GoogleTest, so that
// the fuzz targets and benchmarks use it too.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/headless/Headless.h"

namespace keys {

constexpr uint16_t Enter = 0x1C0D;
constexpr uint16_t Esc = 0x011B;
constexpr uint16_t Backspace = 0x0E08;
constexpr uint16_t Space = 0x3920;
constexpr uint16_t F1 = 0x3B00;
constexpr uint16_t F2 = 0x3C00;
constexpr uint16_t Home = 0x4700;
constexpr uint16_t Up = 0x4800;
constexpr uint16_t PgUp = 0x4900;
constexpr uint16_t Left = 0x4B00;
constexpr uint16_t Right = 0x4D00;
constexpr uint16_t End = 0x4F00;
constexpr uint16_t Down = 0x5000;
constexpr uint16_t PgDn = 0x5100;
constexpr uint16_t AltDigit1 = 0x7800;  // Alt+1 ... Alt+9 are 0x7800 ... 0x8000, Alt+0 0x8100

// A character key of a US keyboard as typed, shifted or not: its scan code
// and the character ('a' is 0x1E61, 'A' 0x1E41, ',' 0x332C).
constexpr uint16_t Typed(char c) {
  // Each row of the keyboard from its first scan code, unshifted then shifted.
  struct Row {
    uint8_t firstScan;
    std::string_view plain, shifted;
  };
  constexpr Row Rows[] = {{0x02, "1234567890-=", "!@#$%^&*()_+"},
                          {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
                          {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
                          {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
                          {0x39, " ", " "}};
  for (const Row& row : Rows)
    for (std::string_view keys : {row.plain, row.shifted})
      if (size_t at = keys.find(c); at != std::string_view::npos)
        return uint16_t((row.firstScan + at) << 8 | uint8_t(c));
  return uint8_t(c);
}

inline HeadlessEvent Key(uint16_t biosCode) { return headless::Key(biosCode); }
// A character alone, with no scan code, as some keyboards deliver them.
inline HeadlessEvent Char(char c) { return headless::Key(uint8_t(c)); }

}  // namespace keys
