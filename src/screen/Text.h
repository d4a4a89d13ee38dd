// Plain text output shared by the program's screens.
#pragma once
#include <cstdint>

// Writes text at (row, column) in TextAttr, every byte into a cell unchanged.
void PutText(int16_t row, int16_t column, const char* text);
// NormalAttr, then text at row 2, column 2 (the menu bar's description line).
void ShowPrompt(const char* text);
