// Character classes of code page 437.
#include "screen/CharClass.h"

#include <array>

namespace {

constexpr std::array<uint8_t, 256> BuildClasses() {
  // Later assignments replace earlier ones, so each broad range comes before its exceptions.
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = ClassControl;
  for (int c = 0x09; c <= 0x0D; ++c) table[c] = ClassControl | ClassSpace;
  table[0x20] = ClassBlank | ClassSpace;
  for (int c = 0x21; c < 0x7F; ++c) table[c] = ClassPunct;
  for (int c = '0'; c <= '9'; ++c) table[c] = ClassDigit | ClassHex;
  // 'F' becomes ClassUpper | ClassHex (0x81), 'G' only ClassUpper (0x01).
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = ClassUpper | (c <= 'F' ? ClassHex : 0);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = ClassLower | (c <= 'f' ? ClassHex : 0);
  table[0x7F] = ClassControl;
  // A default for the upper half: codes the letter lines below don't name, such as 0x9B to 0x9F,
  // stay punctuation.
  for (int c = 0x80; c < 0xFF; ++c) table[c] = ClassPunct;
  for (int c : {0x80, 0x8E, 0x8F, 0x90, 0x92, 0x99, 0x9A, 0xA5}) table[c] = ClassUpper;
  for (int c = 0x81; c <= 0x8D; ++c) table[c] = ClassLower;
  for (int c : {0x91, 0xE1}) table[c] = ClassLower;
  for (int c = 0x93; c <= 0x98; ++c) table[c] = ClassLower;
  for (int c = 0xA0; c <= 0xA4; ++c) table[c] = ClassLower;
  table[0xFF] = ClassControl;
  return table;
}

}  // namespace

// Computed from constants alone, so the table is ready before any dynamic initializer runs.
const std::array<uint8_t, 256> CharClass = BuildClasses();
