// Every program-wide variable of the screen layer, and the values it starts
// with. The definitions leave the values to ResetScreenState, which runs
// before main and again whenever a test starts a program afresh, so the two
// cannot differ: a variable added to the screen layer belongs here and in it.
#include "screen/ScreenState.h"

#include <cstring>

#include "platform/core/Memory.h"
#include "screen/ConsoleKey.h"
#include "screen/Handlers.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"

uint16_t NormalAttr;
uint16_t BrightAttr;
uint16_t ReverseAttr;
uint16_t UnderlineAttr;
uint16_t BlinkReverseAttr;

uint16_t TextAttr;
int16_t CursorRow;
int16_t CursorCol;

uint16_t VideoSegment;
int16_t SnowCheck;
int16_t ShadowBuffer;

char PrintBuffer[100];

InterruptVector SavedBreakVector;
void (*ExitHook)();
void (*HelpHook)();
uint16_t DosMajorVersion;

uint16_t ShiftState;
volatile int16_t ForceEsc;
int16_t ScrollShownBlank;

void ResetScreenState() {
  NormalAttr = 0x0700;
  BrightAttr = 0x0F00;
  ReverseAttr = 0x7000;
  UnderlineAttr = 0x0100;
  BlinkReverseAttr = 0xF000;

  TextAttr = 0x0700;
  CursorRow = LastRow;
  CursorCol = LastColumn;

  VideoSegment = MonoSegment;
  SnowCheck = 0;
  ShadowBuffer = 0;

  std::memset(PrintBuffer, 0, sizeof PrintBuffer);

  SavedBreakVector = nullptr;
  ExitHook = nullptr;
  HelpHook = nullptr;
  DosMajorVersion = 0;

  ShiftState = 0;
  ForceEsc = 0;
  ScrollShownBlank = 1;
}

namespace {
[[maybe_unused]] const bool Started = (ResetScreenState(), true);
}  // namespace
