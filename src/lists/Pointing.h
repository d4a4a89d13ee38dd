// Finding an item from what the user types: by its initial, or by the
// beginning of its text ("incremental menu pointing").
#pragma once
#include <cstdint>

#include "platform/core/KeyCodes.h"

// The typed characters, folded to upper case, then a NUL. A search with
// position p stores its character at place p and a NUL at place p + 1.
extern char PointingText[80];

// Items are a table of NUL-terminated texts ended by a null pointer. Both
// searches visit the items after start (before it, backward), wrap round,
// try start last, and return the index found or -1. A key of 256 or more
// (any extended key) finds nothing and writes nothing.

// The next item whose initial (the first character of its last field)
// equals the key folded to upper case.
int16_t FindByInitial(KeyCode key, const char* const* items, int16_t start, int16_t forward);

// With key stored at place position of PointingText: the first item after
// start whose text begins with the typed text, or, after that one, the first
// whose whole text is the typed text. Always forward.
int16_t PointingSearch(KeyCode key, const char* const* items, int16_t start, int16_t position);
