// A fresh headless machine with every program-wide variable of the screen
// layer at the value the program starts with, and the screen layer started
// on it. Free of GoogleTest, so that the fuzz targets use it too.
#pragma once
#include "platform/headless/Headless.h"
#include "platform/core/Memory.h"
#include "screen/DosServices.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"

inline void ResetProgramState(const MachineConfig& config = MachineConfig{}) {
  HeadlessStart(config);
  NormalAttr = 0x0700;
  BrightAttr = 0x0F00;
  ReverseAttr = 0x7000;
  UnderlineAttr = 0x0100;
  BrightUnderlineAttr = 0x0900;
  BlinkReverseAttr = 0xF000;
  BlinkAttr = 0x8000;
  TextAttr = 0x0700;
  CursorRow = 24;
  CursorCol = 79;
  ScreenOff = 0;
  VideoMode = 7;
  VideoSegment = MonoSegment;
  SnowCheck = 0;
  ShadowBuffer = 0;
  StartVideoMode = 0;
  ShiftState = 0;
  ForceEsc = 0;
  ScrollShownBlank = 1;
  ShownShiftState = 0;
  ExitHook = nullptr;
}

// ResetProgramState, then InitVideo(-1, -1, -1) as start-up does.
inline void StartFreshMachine(const MachineConfig& config = MachineConfig{}) {
  ResetProgramState(config);
  InitVideo(-1, -1, -1);
}
