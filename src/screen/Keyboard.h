// Keyboard poll, type-ahead flush and the shift-state indicators.
#pragma once
#include <cstdint>

#include "platform/core/KeyCodes.h"

extern uint16_t ShiftState;
extern volatile int16_t ForceEsc;
extern int16_t ScrollShownBlank;

KeyCode PollKey();
void FlushKeyboard();
void ShowIndicators();
void DrawIndicator(int16_t column, const char* text, uint16_t attributeWord);
