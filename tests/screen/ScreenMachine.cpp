/*
 * Sets up machines for the screen tests and reads cells back from video memory. The character,
 * attribute and row readers all go through CellAt, so they follow whatever VideoSegment currently
 * holds.
 */
#include "ScreenMachine.h"

#include "platform/core/Memory.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"

void ResetScreenLayer(const MachineConfig& config) { ResetProgramState(config); }

void StartScreen(const MachineConfig& config) { StartFreshMachine(config); }

MachineConfig MonoMachine() {
  MachineConfig config;
  config.monoAdapter = true;
  config.colourAdapter = false;
  config.startMode = 7;
  return config;
}

uint16_t CellAt(int row, int column) {
  const uint8_t* cell = HostMemoryPointer(VideoSegment, CellOffset(int16_t(row), int16_t(column)), 2);
  // The character comes first in memory, so the bytes 0x41 0x07 read as 0x0741.
  return uint16_t(cell[0] | cell[1] << 8);
}

uint8_t CharAt(int row, int column) { return uint8_t(CellAt(row, column)); }
uint8_t AttrAt(int row, int column) { return uint8_t(CellAt(row, column) >> 8); }

std::string RowChars(int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) text += char(CharAt(row, column));
  return text;
}
