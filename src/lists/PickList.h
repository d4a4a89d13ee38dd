// The framed pop-up list with a highlight bar and type-ahead selection.
#pragma once
#include <cstdint>

#include "screen/KeyCodes.h"

// The context argument of the list that is open, -1 when none is.
extern int16_t ListContext;

using ListSelectHandler = void (*)(int16_t index);

// Shows items (NUL-terminated texts ended by a null pointer) in a box and
// lets the user choose one. *index is the item highlighted first (0 when out
// of range). top < 0 puts the bottom frame line on row 25 + top, left < 0 the
// right frame line on column 80 + left. onSelect (or null) is called each time
// the bar lands on another item. exitKeys (or null, ended by KeyListEnd)
// accept like Enter. rows is the number of item rows; -1 (or any value below
// 1, or above N) means N.
// Returns 0 with *index set when an item was accepted; 1 on Esc, or when the
// list cannot be shown or has to close for want of memory. The screen, the
// output position and TextAttr are as they were when it returns.
int16_t PickList(const char* const* items, int16_t* index, int16_t context, int16_t top, int16_t left,
                 ListSelectHandler onSelect, const KeyCode* exitKeys, int16_t rows);
