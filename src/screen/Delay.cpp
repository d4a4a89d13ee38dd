// Waits measured in whole seconds of the DOS clock.
#include "screen/Delay.h"

#include "platform/core/Bios.h"
#include "platform/core/Dos.h"
#include "screen/Keyboard.h"

namespace {

constexpr int SecondsPerHour = 3600;

}  // namespace

int16_t SecondOfHour() {
  DosTime time;
  DosGetTime(&time);
  return int16_t(time.minute * 60 + time.second);
}

int16_t SecondsSince(int16_t reading) {
  return int16_t((SecondOfHour() - reading + SecondsPerHour) % SecondsPerHour);
}

// The seconds that pass are added up reading by reading, each step taken
// modulo the hour, so that the turn of the hour (and a wait longer than an
// hour) ends correctly. Each wait gives up the processor until the last
// second waited for can have turned.
void DelayUntilKey(uint16_t ticks) {
  const uint32_t seconds = ticks / TicksPerSecond;
  uint32_t elapsed = 0;
  int previous = SecondOfHour();
  // A Ctrl-Break taken in by the caller's last poll has set ForceEsc already.
  while (elapsed < seconds && !ForceEsc) {
    DosIdle(ClockWait::Second, uint16_t(seconds - elapsed));
    const int now = SecondOfHour();
    elapsed += uint32_t((now - previous + SecondsPerHour) % SecondsPerHour);
    previous = now;
    // Once the time is up the caller polls anyway.
    if (elapsed < seconds && BiosKeyAvailable()) return;
  }
}
