// Character classes and upper-case partners of code page 437.
#include "screen/CharClass.h"

#include <array>

namespace {

constexpr std::array<uint8_t, 256> BuildClasses() {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = ClassControl;
  for (int c = 0x09; c <= 0x0D; ++c) table[c] = ClassControl | ClassSpace;
  table[0x20] = ClassBlank | ClassSpace;
  for (int c = 0x21; c < 0x7F; ++c) table[c] = ClassPunct;
  for (int c = '0'; c <= '9'; ++c) table[c] = ClassDigit | ClassHex;
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = ClassUpper | (c <= 'F' ? ClassHex : 0);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = ClassLower | (c <= 'f' ? ClassHex : 0);
  table[0x7F] = ClassControl;
  for (int c = 0x80; c < 0xFF; ++c) table[c] = ClassPunct;
  for (int c : {0x80, 0x8E, 0x8F, 0x90, 0x92, 0x99, 0x9A, 0xA5}) table[c] = ClassUpper;
  for (int c = 0x81; c <= 0x8D; ++c) table[c] = ClassLower;
  for (int c : {0x91, 0xE1}) table[c] = ClassLower;
  for (int c = 0x93; c <= 0x98; ++c) table[c] = ClassLower;
  for (int c = 0xA0; c <= 0xA4; ++c) table[c] = ClassLower;
  table[0xFF] = ClassControl;
  return table;
}

struct Partner {
  uint8_t lower, upper;
};

// Upper-case partners of the accented lower-case letters; 0xE1 has none.
constexpr Partner AccentedPartners[] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x83, 'A'}, {0x84, 0x8E}, {0x85, 'A'}, {0x86, 0x8F},
    {0x87, 0x80}, {0x88, 'E'},  {0x89, 'E'}, {0x8A, 'E'},  {0x8B, 'I'}, {0x8C, 'I'},
    {0x8D, 'I'},  {0x91, 0x92}, {0x93, 'O'}, {0x94, 0x99}, {0x95, 'O'}, {0x96, 'U'},
    {0x97, 'U'},  {0x98, 'Y'},  {0xA0, 'A'}, {0xA1, 'I'},  {0xA2, 'O'}, {0xA3, 'U'},
    {0xA4, 0xA5},
};

}  // namespace

const std::array<uint8_t, 256> CharClass = BuildClasses();

uint8_t FoldUpper(uint8_t character) {
  if (character >= 'a' && character <= 'z') return uint8_t(character - 'a' + 'A');
  for (const Partner& partner : AccentedPartners)
    if (partner.lower == character) return partner.upper;
  return character;
}
