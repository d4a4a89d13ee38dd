// The Alt keys of the US keyboard, read from its one table.
#include "lists/KeyTables.h"

int16_t AltKeyToChar(KeyCode& key, KeyCode& alternative) {
  const int scan = key >> 8;
  // Alt with the digit row has codes of its own, in the row's order.
  const KeyboardRow& digitRow = UsKeyboard[0];
  if (const int at = scan - (KeyAltDigitRow >> 8); at >= 0 && at < int(digitRow.plain.size())) {
    key = KeyCode(uint8_t(digitRow.plain[at]));
    alternative = KeyCode(uint8_t(digitRow.shifted[at]));
    return 1;
  }
  // Alt with a letter keeps the letter's own scan code.
  for (const KeyboardRow& row : UsKeyboard)
    if (const int at = scan - row.firstScan; at >= 0 && at < int(row.plain.size()))
      if (const char letter = row.plain[at]; letter >= 'a' && letter <= 'z') {
        key = KeyCode(letter);
        alternative = 0;
        return 1;
      }
  return 0;
}
