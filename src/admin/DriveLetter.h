// The prompt for the drive that holds the distribution disk.
#pragma once
#include <cstdint>

// Asks for one letter on row 2; returns it as typed once Enter accepts it,
// or 0 when Esc was pressed.
int16_t AskDriveLetter();
