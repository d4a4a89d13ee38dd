// Shows the visible 80x25 buffer at the terminal's top-left corner through
// curses, sending only the cells that changed since the last flush.
//
// Curses writes at every cursor jump, so it writes into a pipe instead of the
// terminal, and what it wrote goes on to the terminal in one write at the
// end of each flush: one packet over a network, not dozens.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/AttrMap.h"

class Presenter {
 public:
  // After curses has taken the terminal, writing into cursesFd (the pipe's
  // reading end). marker: write FlushMarker after each flush.
  Presenter(bool utf8, int ttyFd, int cursesFd, bool marker);

  // True when the terminal shows 8 colours or more.
  bool Colour() const { return colours_ != TerminalColours::Monochrome; }
  // False while the terminal is too small and shows the size notice instead.
  bool Fits() const { return fits_; }

  void Flush();
  // The terminal's size may have changed.
  void Resized();
  // The terminal was given back to us: everything is drawn again.
  void RepaintAll();
  // Sends on what curses wrote outside a flush (the bell, leaving the
  // screen), with `extra` after it.
  void Relay(std::string_view extra = {}) {
    cursesWrote_ = true;
    Send(extra);
  }
  // Bytes that go out at the start of the next write.
  void SendFirst(std::string_view bytes) { pending_.append(bytes); }

 private:
  static constexpr int Rows = 25, Columns = 80;

  void ShowNotice();
  void DrawCell(int row, int column, uint8_t character, uint8_t attribute, TerminalColours colours);
  short PairOf(uint8_t foreground, uint8_t background) const;
  void PlaceCursor(uint8_t row, uint8_t column);
  bool HideCursor();  // false where the terminal cannot
  void Update();
  // Sends what curses has written since, with `extra` after it, in one write.
  void Send(std::string_view extra);

  bool utf8_;
  int tty_;
  int curses_;
  bool marker_;
  bool resizeTool_;  // the notice may name xterm's resize
  bool cursesWrote_ = false;
  std::string pending_;  // what the next write sends; kept to keep its capacity
  TerminalColours colours_ = TerminalColours::Monochrome;
  int palette_ = 0;  // colours per pair row: 16 or 8
  bool fits_ = true;
  bool noticeShown_ = false;
  bool shownValid_ = false;
  bool shownMonochrome_ = false;
  uint16_t shownCursor_ = 0;  // row and column as last placed
  std::array<uint16_t, Rows * Columns> shown_{};
};
