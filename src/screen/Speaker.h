// The speaker: every refused key and every message beeps through it.
#pragma once
#include <cstdint>

void Beep(uint16_t units);
