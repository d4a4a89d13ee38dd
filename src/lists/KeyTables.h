// Key lists and the characters written on Alt keys.
#pragma once
#include <cstdint>

#include "screen/KeyCodes.h"

constexpr KeyCode KeyListEnd = 0xFFFF;

// 1 when key is in list (entries before KeyListEnd), else 0; null gives 0.
int16_t KeyInList(KeyCode key, const KeyCode* list);

// An Alt+letter key becomes its lower-case letter (alternative 0); an
// Alt+digit-row key becomes its character, alternative its shifted one.
// Returns 1 then, else 0 with both left unchanged.
int16_t AltKeyToChar(KeyCode& key, KeyCode& alternative);
