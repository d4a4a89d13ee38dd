// Attribute painting through the screen layer's run copies, so that the
// retrace wait applies.
#include "lists/PaintAttr.h"

#include <algorithm>

#include "screen/Video.h"

namespace {
constexpr int32_t RowCells = ScreenColumns;
constexpr int32_t ScreenCells = RowCells * ScreenRows;
}  // namespace

void PaintAttr(int16_t row, int16_t column, int16_t count, uint16_t attributeWord) {
  int32_t first = int32_t(row) * RowCells + column;
  int32_t length = std::max(count, int16_t(0));
  // A run is kept on the screen: cells before (0, 0) or after (24, 79) are
  // not video memory of this screen.
  int32_t end = std::min(first + length, ScreenCells);
  first = std::max(first, int32_t(0));
  uint8_t cells[RowCells * 2];
  for (int32_t piece = first; piece < end; piece += RowCells) {
    auto pieceRow = int16_t(piece / RowCells), pieceCol = int16_t(piece % RowCells);
    auto pieceLength = int16_t(std::min(end - piece, RowCells));
    SaveArea(pieceRow, pieceCol, -1, pieceLength, cells);
    for (int16_t i = 0; i < pieceLength; ++i) cells[2 * i + 1] = uint8_t(attributeWord >> 8);
    RestoreArea(pieceRow, pieceCol, -1, pieceLength, cells);
  }
}
