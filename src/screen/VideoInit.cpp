// Finding the text screen in use: monochrome or colour adapter, or a
// multitasker's virtual screen; setting and restoring the video mode.
#include "platform/core/Bios.h"
#include "platform/core/Dos.h"
#include "platform/core/Memory.h"
#include "screen/Video.h"

namespace {

constexpr int16_t MonoMode = 7;
constexpr int16_t BlackAndWhiteMode = 2;  // 80x25 black and white on a colour adapter
constexpr uint16_t ProbeWord = 0x0061;

uint16_t ReadWord(uint16_t segment, uint16_t offset) {
  uint8_t bytes[2];
  ReadMemory(segment, offset, bytes, 2);
  return uint16_t(bytes[0] | bytes[1] << 8);
}

void WriteWord(uint16_t segment, uint16_t offset, uint16_t value) {
  const uint8_t bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
  WriteMemory(segment, offset, bytes, 2);
}

// The segment of a multitasker's virtual screen, or assumed when none runs.
uint16_t GetVideoBuffer(uint16_t assumed) {
  // The installation check: DOS itself refuses this date (AL = 0xFF).
  if (DosSetDate(0x01, 0x4445, 0x5351) == 0xFF) return assumed;
  return BiosGetVideoBuffer(assumed);
}

// Writing a word and reading it back tells whether memory answers there.
bool VideoMemoryAt(uint16_t segment) {
  uint16_t saved = ReadWord(segment, 0);
  WriteWord(segment, 0, ProbeWord);
  uint16_t found = ReadWord(segment, 0);
  WriteWord(segment, 0, saved);
  return found == ProbeWord;
}

// Underline does not exist in black and white; these read well there.
void ApplyBlackAndWhiteAttributes() {
  if (VideoMode != BlackAndWhiteMode) return;
  BrightUnderlineAttr = 0x7F00;
  UnderlineAttr = 0x6E00;
}

}  // namespace

int16_t InitVideo(int16_t mode, int16_t snowCheck, int16_t allowModeSet) {
  if (ShadowBuffer == 1) return 0;
  uint16_t segment = mode == MonoMode ? MonoSegment : ColourSegment;
  uint16_t buffer = GetVideoBuffer(segment);
  if (buffer != segment) {
    ShadowBuffer = 1;
    SnowCheck = 0;
    VideoMode = mode;
    VideoSegment = buffer;
    ApplyBlackAndWhiteAttributes();
    return 0;
  }

  uint16_t equipment = ReadWord(BiosDataSegment, EquipmentWordOffset);
  VideoMode = BiosGetVideoMode();

  if (mode == -1) {
    bool mono = VideoMode == MonoMode;
    SnowCheck = mono ? 0 : 1;
    VideoSegment = mono ? MonoSegment : ColourSegment;
    uint8_t row, col;
    BiosReadCursor(0, &row, &col);
    CursorRow = row;
    CursorCol = col;
    return 0;
  }

  int16_t result = 0;
  int16_t foundMode = VideoMode;
  if (allowModeSet) SetVideoMode(equipment, mode);
  if (VideoMemoryAt(segment)) {
    VideoMode = mode;
  } else {
    if (!allowModeSet) return 1;
    // Fall back to the other adapter in the mode found at the start.
    segment = segment == MonoSegment ? ColourSegment : MonoSegment;
    SetVideoMode(equipment, foundMode);
    mode = foundMode;
    snowCheck = 1;
    result = 1;
  }
  VideoSegment = segment;
  SnowCheck = mode == MonoMode ? 0 : snowCheck;
  ApplyBlackAndWhiteAttributes();
  return result;
}

void SetVideoMode(uint16_t equipmentWord, int16_t mode) {
  // Bits 4-5 of the equipment word give the BIOS's initial mode: 11b
  // monochrome 80x25, 10b colour 80x25.
  equipmentWord = mode == MonoMode ? equipmentWord | 0x0030 : equipmentWord & 0xFFEF;
  WriteWord(BiosDataSegment, EquipmentWordOffset, equipmentWord);
  BiosSetVideoMode(uint8_t(mode));
  CursorRow = CursorCol = 0;
}
