// The two-line command menu at the top of the main screen: the item names on
// row 1, the highlighted item's description on row 2.
#pragma once
#include <cstdint>

// items: 1 to 10 names ended by a null entry; descriptions: one text per item.
// choice is the item highlighted first and, on return, the item chosen,
// whose name is then left alone in the menu area at (1, 2).
void MenuBar(const char* const* items, const char* const* descriptions, int16_t& choice);
// Blanks row 2 from column 2 to 78 and writes the description there, cut to
// that width.
void DrawMenuDescription(const char* description);
