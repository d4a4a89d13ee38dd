#include "ScreenMachine.h"

#include "platform/Headless.h"
#include "platform/Memory.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"

void ResetScreenLayer(const MachineConfig& config) {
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
}

void StartScreen(const MachineConfig& config) {
  ResetScreenLayer(config);
  InitVideo(-1, -1, -1);
}

MachineConfig MonoMachine() {
  MachineConfig config;
  config.monoAdapter = true;
  config.colourAdapter = false;
  config.startMode = 7;
  return config;
}

uint16_t CellAt(int row, int column) {
  const uint8_t* cell = HostMemoryPointer(VideoSegment, CellOffset(int16_t(row), int16_t(column)), 2);
  return uint16_t(cell[0] | cell[1] << 8);
}

uint8_t CharAt(int row, int column) { return uint8_t(CellAt(row, column)); }
uint8_t AttrAt(int row, int column) { return uint8_t(CellAt(row, column) >> 8); }

std::string RowChars(int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) text += char(CharAt(row, column));
  return text;
}
