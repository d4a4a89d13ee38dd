// Screen regions: fills, the single-line frame, and copies of rows and
// rectangles to and from the callers' save buffers.
#include <algorithm>

#include "platform/core/Memory.h"
#include "screen/Video.h"

namespace {

constexpr uint16_t RowCells = ScreenColumns;
constexpr uint16_t RowBytes = RowCells * 2;

struct Rectangle {
  uint16_t offset;  // of the top-left cell
  uint16_t width, height;
};

// (top, left, bottom, right) with both corners inclusive, or (row, left, -1,
// count): a run of count cells. A negative extent is empty.
Rectangle ToRectangle(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  bool run = bottom == -1;
  int width = run ? right : right - left + 1;
  int height = run ? 1 : bottom - top + 1;
  return {CellOffset(top, left), uint16_t(std::max(width, 0)), uint16_t(std::max(height, 0))};
}

uint16_t RowCount(int16_t top, int16_t bottom) { return uint16_t(std::max(bottom - top + 1, 0)); }

// Calls run(screenOffset, bufferOffset) for every row of the rectangle.
template <typename Run>
void ForEachRow(const Rectangle& area, Run run) {
  for (uint16_t row = 0; row < area.height; ++row)
    run(uint16_t(area.offset + row * RowBytes), uint32_t(row) * area.width * 2);
}

// A run that does not lie wholly in video memory is not copied.
void SaveRun(uint16_t offset, uint16_t cells, uint8_t* buffer) {
  if (const uint8_t* screen = HostMemoryPointer(VideoSegment, offset, cells * 2u))
    CopyCells(screen, buffer, cells);
}

void RestoreRun(uint16_t offset, uint16_t cells, const uint8_t* buffer) {
  if (uint8_t* screen = HostMemoryPointer(VideoSegment, offset, cells * 2u))
    CopyCells(buffer, screen, cells);
}

void PutCharAt(int16_t row, int16_t column, uint8_t character) {
  SetCursor(row, column);
  PutChar(character);
}

// One horizontal edge of a frame: two corners and the line between them.
void DrawEdge(int16_t row, int16_t left, int16_t right, uint8_t leftCorner, uint8_t rightCorner) {
  PutCharAt(row, left, leftCorner);
  FillArea(row, int16_t(left + 1), -1, int16_t(right - left - 1), uint16_t((TextAttr & 0xFF00) | 0xC4));
  PutCharAt(row, right, rightCorner);
}

}  // namespace

void DrawBox(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  DrawEdge(top, left, right, 0xDA, 0xBF);
  for (int16_t row = int16_t(top + 1); row < bottom; ++row) {
    PutCharAt(row, left, 0xB3);
    PutCharAt(row, right, 0xB3);
  }
  DrawEdge(bottom, left, right, 0xC0, 0xD9);
  HideCursor();
}

void FillRows(int16_t top, int16_t bottom, uint16_t cellValue) {
  FillCells(CellOffset(top, 0), uint16_t(RowCount(top, bottom) * RowCells), cellValue);
}

void FillArea(int16_t top, int16_t left, int16_t bottom, int16_t right, uint16_t cellValue) {
  Rectangle area = ToRectangle(top, left, bottom, right);
  ForEachRow(area, [&](uint16_t offset, uint32_t) { FillCells(offset, area.width, cellValue); });
}

void SaveRows(int16_t top, int16_t bottom, void* buffer) {
  SaveRun(CellOffset(top, 0), uint16_t(RowCount(top, bottom) * RowCells), static_cast<uint8_t*>(buffer));
}

void RestoreRows(int16_t top, int16_t bottom, const void* buffer) {
  RestoreRun(CellOffset(top, 0), uint16_t(RowCount(top, bottom) * RowCells),
             static_cast<const uint8_t*>(buffer));
}

void SaveArea(int16_t top, int16_t left, int16_t bottom, int16_t right, void* buffer) {
  Rectangle area = ToRectangle(top, left, bottom, right);
  auto* bytes = static_cast<uint8_t*>(buffer);
  ForEachRow(area, [&](uint16_t offset, uint32_t at) { SaveRun(offset, area.width, bytes + at); });
}

void RestoreArea(int16_t top, int16_t left, int16_t bottom, int16_t right, const void* buffer) {
  Rectangle area = ToRectangle(top, left, bottom, right);
  auto* bytes = static_cast<const uint8_t*>(buffer);
  ForEachRow(area, [&](uint16_t offset, uint32_t at) { RestoreRun(offset, area.width, bytes + at); });
}
