// Writes that count as done only when every byte went out and, at the end,
// the close committed them.
#include "userfile/UserFile.h"

namespace {

// A DOS write moves at most 0xFFFF bytes; longer data goes in pieces.
constexpr size_t WritePiece = 0xF000;

}  // namespace

int16_t WriteExactly(int16_t handle, const void* bytes, size_t count) {
  const auto* next = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    const auto piece = static_cast<uint16_t>(count > WritePiece ? WritePiece : count);
    uint16_t transferred = 0;
    if (DosWrite(handle, next, piece, &transferred) != DosOk || transferred != piece) return 1;
    next += piece;
    count -= piece;
  }
  return 0;
}

int16_t CloseAfterWrite(int16_t handle, bool written) {
  const bool closed = DosClose(handle) == DosOk;
  return written && closed ? 0 : 1;
}
