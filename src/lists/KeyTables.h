// The characters written on Alt keys.
#pragma once
#include <cstdint>

#include "platform/core/KeyCodes.h"

// An Alt+letter key becomes its lower-case letter (alternative 0); an
// Alt+digit-row key becomes its character, alternative its shifted one.
// Returns 1 then, else 0 with both left unchanged.
int16_t AltKeyToChar(KeyCode& key, KeyCode& alternative);
