// Ending the program: the machine state it changed is put back first.
#include "menus/ProgramExit.h"

#include <cstdio>

#include "menus/MessageBox.h"
#include "platform/core/Dos.h"
#include "screen/DosServices.h"
#include "screen/Video.h"

void ProgramExit(int16_t code) {
  if (RestoreVideoAtExit) RestoreVideo();
  if (ExitHook) ExitHook();
  DosExit(code);
}

// Part of this layer's interface; nothing in kvusers raises it.
void ProgramError(uint16_t code, uint16_t detail) {
  char report[32];
  std::snprintf(report, sizeof report, "Program error %04x (%04x)", unsigned(code), unsigned(detail));
  // With the screen off the message box writes the report through DOS and
  // ends the program itself.
  if (ScreenOff) ErrorBox("%s", report);
  SetTextAttr(NormalAttr);
  SetCursor(LastRow, 0);
  ScreenControl(ControlClearLine);
  PutString(report);
  ProgramExit(0);
}
