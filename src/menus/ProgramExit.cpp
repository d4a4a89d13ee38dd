// Ending the program: the machine state it changed is put back first.
#include "menus/ProgramExit.h"

#include "platform/core/Dos.h"
#include "screen/Handlers.h"

void ProgramExit(int16_t code) {
  if (ExitHook) ExitHook();
  DosExit(code);
}
