// A headless machine with the screen layer's program-wide state as the
// program starts with it, and readers of the cells on its screen.
#pragma once
#include <cstdint>
#include <string>

#include "platform/core/Backend.h"

// Starts a fresh machine and resets the screen layer's variables.
void ResetScreenLayer(const MachineConfig& config = MachineConfig{});
// ResetScreenLayer, then InitVideo(-1, -1, -1) as start-up does.
void StartScreen(const MachineConfig& config = MachineConfig{});

MachineConfig MonoMachine();

uint16_t CellAt(int row, int column);  // cell value at VideoSegment
uint8_t CharAt(int row, int column);
uint8_t AttrAt(int row, int column);
// The characters of row from column first to column last.
std::string RowChars(int row, int first = 0, int last = 79);
