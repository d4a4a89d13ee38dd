// Giving up the time slice under a multitasker.
#include "platform/core/Bios.h"
#include "screen/DosServices.h"

namespace {

// The interrupt 15h calls, in order, that give up the time slice.
constexpr uint16_t PauseCalls[] = {0x101A, 0x1000, 0x1025};

}  // namespace

// Part of this layer's interface; nothing in kvusers calls it.
void MultitaskerPause() {
  for (uint16_t call : PauseCalls) BiosMultitaskerCall(call);
}
