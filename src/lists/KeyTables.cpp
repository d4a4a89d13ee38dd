// Key lists and the Alt-key tables of the US keyboard.
#include "lists/KeyTables.h"

namespace {

struct AltLetter {
  uint8_t scan;
  char letter;
};

// Keyboard order, top row first.
constexpr AltLetter AltLetters[] = {
    {0x10, 'q'}, {0x11, 'w'}, {0x12, 'e'}, {0x13, 'r'}, {0x14, 't'}, {0x15, 'y'}, {0x16, 'u'},
    {0x17, 'i'}, {0x18, 'o'}, {0x19, 'p'}, {0x1E, 'a'}, {0x1F, 's'}, {0x20, 'd'}, {0x21, 'f'},
    {0x22, 'g'}, {0x23, 'h'}, {0x24, 'j'}, {0x25, 'k'}, {0x26, 'l'}, {0x2C, 'z'}, {0x2D, 'x'},
    {0x2E, 'c'}, {0x2F, 'v'}, {0x30, 'b'}, {0x31, 'n'}, {0x32, 'm'},
};

struct AltDigitRowKey {
  uint8_t scan;
  char character, shifted;
};

constexpr AltDigitRowKey AltDigitRow[] = {
    {0x78, '1', '!'}, {0x79, '2', '@'}, {0x7A, '3', '#'}, {0x7B, '4', '$'},
    {0x7C, '5', '%'}, {0x7D, '6', '^'}, {0x7E, '7', '&'}, {0x7F, '8', '*'},
    {0x80, '9', '('}, {0x81, '0', ')'}, {0x82, '-', '_'}, {0x83, '=', '+'},
};

}  // namespace

int16_t KeyInList(KeyCode key, const KeyCode* list) {
  if (!list) return 0;
  for (; *list != KeyListEnd; ++list)
    if (*list == key) return 1;
  return 0;
}

int16_t AltKeyToChar(KeyCode& key, KeyCode& alternative) {
  uint8_t scan = uint8_t(key >> 8);
  for (const AltLetter& entry : AltLetters)
    if (entry.scan == scan) {
      key = KeyCode(entry.letter);
      alternative = 0;
      return 1;
    }
  for (const AltDigitRowKey& entry : AltDigitRow)
    if (entry.scan == scan) {
      key = KeyCode(entry.character);
      alternative = KeyCode(entry.shifted);
      return 1;
    }
  return 0;
}
