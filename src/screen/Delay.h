// Waits and readings measured in whole seconds of the DOS clock.
#pragma once
#include <cstdint>

// Durations are counted in ticks, 18 to the second.
constexpr uint16_t TicksPerSecond = 18;

// Waits until the DOS clock has turned ticks / TicksPerSecond whole seconds, or until a
// key is waiting or Ctrl-Break has been pressed; the caller has found no key
// waiting before it.
void DelayUntilKey(uint16_t ticks);
// The DOS clock as seconds of the hour (0 to 3599), and the seconds that
// have turned since such a reading, modulo the hour.
int16_t SecondOfHour();
int16_t SecondsSince(int16_t reading);
