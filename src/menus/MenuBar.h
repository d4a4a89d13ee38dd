// The two-line command menu at the top of the main screen: the item names on
// row 1, the highlighted item's description on row 2.
#pragma once
#include <cstdint>

// Texts ended by a null entry. When the first contains a percent sign it is a
// format and the others (at most ten) are its string arguments; otherwise the
// texts are shown one after the other, separated by ", ".
using DescriptionList = const char* const*;

// items: 1 to 10 names ended by a null entry; descriptions: one list per item.
// choice is the item highlighted first and, on return, the item chosen.
// Leaves the chosen name alone in the menu area at (1, 2) and returns 0.
int16_t MenuBar(const char* const* items, const DescriptionList* descriptions, int16_t& choice);
// Blanks row 2 from column 2 to 78 and writes the description there.
void DrawMenuDescription(DescriptionList list);
