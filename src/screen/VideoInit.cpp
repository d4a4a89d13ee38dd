// Finding the text screen in use: monochrome or colour adapter, or a
// multitasker's virtual screen.
#include "platform/core/Bios.h"
#include "platform/core/Dos.h"
#include "platform/core/Memory.h"
#include "screen/Video.h"

namespace {

constexpr int16_t MonoMode = 7;

// The segment of a multitasker's virtual screen, or assumed when none runs.
uint16_t GetVideoBuffer(uint16_t assumed) {
  // The installation check: DOS itself refuses this date (AL = 0xFF).
  if (DosSetDate(0x01, 0x4445, 0x5351) == 0xFF) return assumed;
  return BiosGetVideoBuffer(assumed);
}

}  // namespace

void InitVideo() {
  if (ShadowBuffer) return;
  uint16_t buffer = GetVideoBuffer(ColourSegment);
  if (buffer != ColourSegment) {
    ShadowBuffer = 1;
    SnowCheck = 0;
    VideoSegment = buffer;
    return;
  }
  bool mono = BiosGetVideoMode() == MonoMode;
  SnowCheck = mono ? 0 : 1;
  VideoSegment = mono ? MonoSegment : ColourSegment;
  uint8_t row, col;
  BiosReadCursor(0, &row, &col);
  CursorRow = row;
  CursorCol = col;
}
