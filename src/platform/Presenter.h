// Shows the visible 80x25 buffer at the terminal's top-left corner through
// curses, sending only the cells that changed since the last flush.
#pragma once
#include <array>
#include <cstdint>

#include "platform/AttrMap.h"

class Presenter {
 public:
  // After curses has taken the terminal. marker: write FlushMarker after each flush.
  Presenter(bool utf8, int ttyFd, bool marker);

  // True when the terminal shows 8 colours or more.
  bool Colour() const { return colours_ != TerminalColours::Monochrome; }

  void Flush();
  // The terminal's size may have changed.
  void Resized();
  // The terminal was given back to us: everything is drawn again.
  void RepaintAll();

 private:
  static constexpr int Rows = 25, Columns = 80;

  void ShowNotice();
  void DrawCell(int row, int column, uint8_t character, uint8_t attribute, TerminalColours colours);
  short PairOf(uint8_t foreground, uint8_t background) const;
  void PlaceCursor(uint8_t row, uint8_t column);
  void Update();

  bool utf8_;
  int tty_;
  bool marker_;
  TerminalColours colours_ = TerminalColours::Monochrome;
  int palette_ = 0;  // colours per pair row: 16 or 8
  bool fits_ = true;
  bool noticeShown_ = false;
  bool shownValid_ = false;
  bool shownMonochrome_ = false;
  uint16_t shownCursor_ = 0;  // row and column as last placed
  std::array<uint16_t, Rows * Columns> shown_{};
};
