// The framed pop-up list with a highlight bar and type-ahead selection.
#pragma once
#include <cstdint>

using ListSelectHandler = void (*)(int16_t index);

// What PickList returns.
constexpr int16_t PickAccepted = 0;
constexpr int16_t PickEscaped = 1;
// No memory for the box (nothing was shown), or for type-ahead at the first
// Alt key (the list closed as by Esc): the caller tells the user.
constexpr int16_t PickNoMemoryForBox = 2;
constexpr int16_t PickNoMemoryForPointing = 3;

// Shows items (NUL-terminated texts ended by a null pointer) in a box and
// lets the user choose one. *index is the item highlighted first (0 when out
// of range). (top, left) is the box's top left corner. onSelect (or null) is
// called each time the bar lands on another item. rows is the number of item
// rows; a value below 1, or above N, means N.
// Returns PickAccepted with *index set when an item was accepted, else one of
// the other results; an empty table or a box off the screen is PickEscaped.
// The screen, the output position and TextAttr are as they were when it
// returns.
int16_t PickList(const char* const* items, int16_t* index, int16_t top, int16_t left, ListSelectHandler onSelect,
                 int16_t rows);
// The message for a result of no memory; null for any other result.
const char* PickListShortage(int16_t result);
