// A wait measured in whole seconds of the DOS clock.
#include "screen/DosServices.h"

namespace {

constexpr uint16_t TicksPerSecond = 18;
constexpr int SecondsPerHour = 3600;

int SecondOfHour() {
  DosTime time;
  DosGetTime(&time);
  return time.minute * 60 + time.second;
}

}  // namespace

// The seconds that pass are added up reading by reading, each step taken
// modulo the hour, so that the turn of the hour (and a wait longer than an
// hour) ends correctly.
void Delay(uint16_t ticks) {
  uint32_t seconds = ticks / TicksPerSecond;
  uint32_t elapsed = 0;
  int previous = SecondOfHour();
  for (;;) {
    int now = SecondOfHour();
    elapsed += uint32_t((now - previous + SecondsPerHour) % SecondsPerHour);
    previous = now;
    if (elapsed >= seconds) return;
    DosIdle(ClockWait::Second);
  }
}
