// Keys in the form the keyboard delivers them (scan code high, character
// low), and the script events that type them. Free of GoogleTest, so that
// the fuzz targets and benchmarks use it too.
#pragma once
#include <cstdint>

#include "platform/core/KeyCodes.h"
#include "platform/headless/Headless.h"

namespace keys {

constexpr uint16_t Enter = BiosEnter;
constexpr uint16_t Esc = BiosEsc;
constexpr uint16_t Backspace = BiosBackspace;
constexpr uint16_t Space = BiosSpace;
constexpr uint16_t F1 = KeyF1;
constexpr uint16_t F2 = KeyF2;
constexpr uint16_t Home = KeyHome;
constexpr uint16_t Up = KeyUp;
constexpr uint16_t PgUp = KeyPgUp;
constexpr uint16_t Left = KeyLeft;
constexpr uint16_t Right = KeyRight;
constexpr uint16_t End = KeyEnd;
constexpr uint16_t Down = KeyDown;
constexpr uint16_t PgDn = KeyPgDn;
constexpr uint16_t AltDigit1 = KeyAltDigitRow;  // Alt+1 ... Alt+9 are 0x7800 ... 0x8000, Alt+0 0x8100

// A character key of a US keyboard as typed, shifted or not: its scan code
// and the character ('a' is 0x1E61, 'A' 0x1E41, ',' 0x332C).
constexpr uint16_t Typed(char c) { return TypedKey(c); }

inline HeadlessEvent Key(uint16_t biosCode) { return headless::Key(biosCode); }
// A character alone, with no scan code, as some keyboards deliver them.
inline HeadlessEvent Char(char c) { return headless::Key(uint8_t(c)); }

}  // namespace keys
