// Key codes, the one table of them: the terminal's decoder makes them, the
// BIOS queue and the DOS console deliver them, the system's code compares
// them, the tests type them.
// Console form (GetKeyWithHelp, the DOS console read): the character for an
// ordinary key, scan code * 256 for a key without one.
// BIOS form (PollKey, the BIOS queue): scan code high, character low. Keys
// without a character have the same value in both forms.
#pragma once
#include <cstdint>
#include <string_view>

using KeyCode = uint16_t;

constexpr KeyCode BiosKey(uint8_t scan, uint8_t character = 0) { return KeyCode(scan << 8 | character); }

// Console form.
constexpr KeyCode KeyBackspace = 0x0008;
constexpr KeyCode KeyEnter = 0x000D;
constexpr KeyCode KeyEsc = 0x001B;
constexpr KeyCode KeySpace = 0x0020;

// Both forms.
constexpr KeyCode KeyBackTab = 0x0F00;  // Shift+Tab
constexpr KeyCode KeyF1 = 0x3B00;
constexpr KeyCode KeyF2 = 0x3C00;
constexpr KeyCode KeyHome = 0x4700;
constexpr KeyCode KeyUp = 0x4800;
constexpr KeyCode KeyPgUp = 0x4900;
constexpr KeyCode KeyLeft = 0x4B00;
constexpr KeyCode KeyRight = 0x4D00;
constexpr KeyCode KeyEnd = 0x4F00;
constexpr KeyCode KeyDown = 0x5000;
constexpr KeyCode KeyPgDn = 0x5100;
constexpr KeyCode KeyInsert = 0x5200;
constexpr KeyCode KeyDelete = 0x5300;
// F1 to F10 in order.
constexpr KeyCode FunctionKey(int n) { return KeyCode(KeyF1 + ((n - 1) << 8)); }
// Alt with the digit row's keys "1234567890-=", in that order from this code.
constexpr KeyCode KeyAltDigitRow = 0x7800;

// BIOS form.
constexpr KeyCode BiosEsc = BiosKey(0x01, 0x1B);
constexpr KeyCode BiosBackspace = BiosKey(0x0E, 0x08);
constexpr KeyCode BiosTab = BiosKey(0x0F, 0x09);
constexpr KeyCode BiosEnter = BiosKey(0x1C, 0x0D);
constexpr KeyCode BiosSpace = BiosKey(0x39, 0x20);

// The US keyboard: each row's keys unshifted and shifted, from its first scan code.
struct KeyboardRow {
  uint8_t firstScan;
  std::string_view plain, shifted;
};
constexpr KeyboardRow UsKeyboard[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x39, " ", " "},
};

// The scan code of the US key that types c, shifted or not; 0 for none.
constexpr uint8_t UsScanCode(char c) {
  for (const KeyboardRow& row : UsKeyboard)
    for (std::string_view keys : {row.plain, row.shifted})
      if (size_t at = keys.find(c); at != std::string_view::npos) return uint8_t(row.firstScan + at);
  return 0;
}

// A character typed on the US keyboard, in BIOS form ('a' is 0x1E61).
constexpr KeyCode TypedKey(char c) { return BiosKey(UsScanCode(c), uint8_t(c)); }
