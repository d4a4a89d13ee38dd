// The non-blocking key poll and the flush of keys typed ahead.
#include "screen/Keyboard.h"

#include "platform/core/Bios.h"

KeyCode PollKey() {
  // One Ctrl-Break is one Esc: left set, it would end every later Status
  // display at once (ShowStatus also drops a break left from before it).
  if (ForceEsc) {
    ForceEsc = 0;
    return BiosEsc;
  }
  if (BiosKeyAvailable()) return BiosReadKey();
  // The shift state is sampled only when no key is waiting.
  ShiftState = BiosShiftFlags();
  return 0;
}

void FlushKeyboard() {
  while (BiosKeyAvailable()) BiosReadKey();
  ForceEsc = 0;
}
