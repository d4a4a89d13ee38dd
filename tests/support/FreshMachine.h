// A fresh headless machine with the program-wide screen state as the program
// starts, and the screen layer started on it. Free of GoogleTest, so that the
// fuzz targets use it too.
#pragma once
#include "platform/Headless.h"
#include "screen/DosServices.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"

inline void StartFreshMachine(const MachineConfig& config = MachineConfig{}) {
  HeadlessStart(config);
  TextAttr = NormalAttr;
  ScreenOff = 0;
  ShadowBuffer = 0;
  StartVideoMode = 0;
  ShiftState = 0;
  ForceEsc = 0;
  ScrollShownBlank = 1;
  ExitHook = nullptr;
  InitVideo(-1, -1, -1);
}
