// The Alt-key tables.
#include <gtest/gtest.h>

#include "lists/KeyTables.h"

namespace {

struct AltCase {
  KeyCode key, expectedKey, expectedAlternative;
  int16_t expectedResult;
};

TEST(AltKeyToChar, TurnsAltKeysIntoTheirCharacters) {
  const AltCase cases[] = {
      {0x1E00, 'a', 0, 1},      // Alt+A
      {0x1000, 'q', 0, 1},      // Alt+Q, first of the letter table
      {0x3200, 'm', 0, 1},      // Alt+M, last of it
      {0x2C00, 'z', 0, 1},      // Alt+Z
      {0x7800, '1', '!', 1},    // Alt+1
      {0x7900, '2', '@', 1},    // Alt+2
      {0x8100, '0', ')', 1},    // Alt+0
      {0x8300, '=', '+', 1},    // Alt+=, last of the digit row
      {0x3B00, 0x3B00, 0x55, 0},  // F1
      {0x0061, 0x0061, 0x55, 0},  // a plain a: no scan code in console form
      {0x1A00, 0x1A00, 0x55, 0},  // between the letter rows
      {0x8400, 0x8400, 0x55, 0},  // past the digit row
  };
  for (const AltCase& c : cases) {
    KeyCode key = c.key, alternative = 0x55;
    EXPECT_EQ(AltKeyToChar(key, alternative), c.expectedResult) << std::hex << c.key;
    EXPECT_EQ(key, c.expectedKey) << std::hex << c.key;
    EXPECT_EQ(alternative, c.expectedAlternative) << std::hex << c.key;
  }
}

}  // namespace
