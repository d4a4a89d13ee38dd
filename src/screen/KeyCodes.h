// Key codes. Console form (GetKeyWithHelp, the DOS console read): the
// character for an ordinary key, scan code * 256 for a key without one.
// BIOS form (PollKey): scan code high, character low. Keys without a
// character have the same value in both forms.
#pragma once
#include <cstdint>

using KeyCode = uint16_t;

// Console form.
constexpr KeyCode KeyBackspace = 0x0008;
constexpr KeyCode KeyEnter = 0x000D;
constexpr KeyCode KeyEsc = 0x001B;
constexpr KeyCode KeySpace = 0x0020;

// Both forms.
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

// BIOS form.
constexpr KeyCode BiosEsc = 0x011B;
constexpr KeyCode BiosEnter = 0x1C0D;
