// The two primitives through which every access to video memory goes, and
// plain byte copies to and from absolute addresses.
#include <cstring>

#include "platform/core/Memory.h"
#include "platform/core/Ports.h"
#include "screen/Video.h"

namespace {

constexpr uint8_t RetraceBit = 0x01;

// Waits for the start of the next display retrace, when the colour adapter
// can be accessed without snow. On the PC interrupts are held off from the
// second loop until the one cell has moved; the host has nothing to hold off.
void WaitForRetrace() {
  while (HostInPort(RetraceStatusPort) & RetraceBit) {
  }
  while (!(HostInPort(RetraceStatusPort) & RetraceBit)) {
  }
}

bool IsVideoMemory(const void* p) { return HostSegmentOf(p) >= MonoSegment; }

}  // namespace

uint16_t CellOffset(int16_t row, int16_t column) { return uint16_t((row * ScreenColumns + column) * 2); }

void FillCells(uint16_t offset, uint16_t count, uint16_t cellValue) {
  for (uint16_t i = 0; i < count; ++i) {
    // A cell outside mapped memory is skipped, as the bus ignores the store.
    uint8_t* cell = HostMemoryPointer(VideoSegment, uint16_t(offset + i * 2), 2);
    if (SnowCheck) WaitForRetrace();
    if (cell) {
      cell[0] = uint8_t(cellValue);
      cell[1] = uint8_t(cellValue >> 8);
    }
  }
}

void CopyCells(const void* source, void* destination, uint16_t count) {
  if (count == 0) return;
  auto* from = static_cast<const uint8_t*>(source);
  auto* to = static_cast<uint8_t*>(destination);
  if (!SnowCheck) {
    std::memmove(to, from, count * 2u);
    return;
  }
  bool waitToRead = IsVideoMemory(from);
  bool waitToWrite = IsVideoMemory(to);
  for (uint32_t i = 0; i < count * 2u; i += 2) {
    if (waitToRead) WaitForRetrace();
    uint8_t cell[2] = {from[i], from[i + 1]};
    if (waitToWrite) WaitForRetrace();
    to[i] = cell[0];
    to[i + 1] = cell[1];
  }
}
