/*
 * Keeps the terminal in step with the 80x25 screen by comparing each cell with a copy of what was
 * last drawn. Flush hands differing cells to curses, places the cursor and lets Send carry the
 * bytes from the curses pipe to the terminal; a terminal that is too small gets the size notice
 * instead. Resized decides between the two, and RepaintAll voids both the copy and the notice, so
 * the next Flush draws afresh. Curses output stays in the pipe until Send runs with cursesWrote_
 * set.
 */
#include "platform/terminal/Presenter.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/core/Backend.h"
#include "platform/core/Glyphs.h"
#include "platform/terminal/FlushMarker.h"
#include "platform/terminal/SizeNotice.h"

Presenter::Presenter(bool utf8, int ttyFd, int cursesFd, bool marker)
    : utf8_(utf8), tty_(ttyFd), curses_(cursesFd), marker_(marker), resizeTool_(ResizeToolOnPath()) {
  int colours = tigetnum("colors");
  int pairs = tigetnum("pairs");
  if (has_colors() && colours >= 8 && pairs >= 64) {
    // Without these colours palette_ stays 0, so PairOf answers pair 0 everywhere and colours_
    // stays Monochrome.
    start_color();
    // Pair 0 is black on black like every other (background, foreground) pair.
    assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    // PairOf's highest number is 7 * 16 + 15 = 127 with sixteen foregrounds, hence 128 pairs; with
    // eight it is 7 * 8 + 7 = 63.
    bool sixteen = COLORS >= 16 && COLOR_PAIRS >= 128;
    colours_ = sixteen ? TerminalColours::Sixteen : TerminalColours::Eight;
    palette_ = sixteen ? 16 : 8;
    for (int background = 0; background < 8; ++background)
      for (int foreground = 0; foreground < palette_; ++foreground)
        if (short pair = PairOf(uint8_t(foreground), uint8_t(background))) init_pair(pair, short(foreground), short(background));
  }
  Resized();
}

// Foreground 7 on background 1 is pair 1 * 16 + 7 = 23 with sixteen colours, and 15 with eight.
short Presenter::PairOf(uint8_t foreground, uint8_t background) const {
  return palette_ == 0 ? 0 : short(background * palette_ + foreground);
}

void Presenter::Resized() {
  winsize size{};
  // The size is asked of the terminal itself, since curses writes to a pipe. If the answer fails
  // or holds a zero, LINES and COLS keep their last values.
  if (ioctl(tty_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) resizeterm(size.ws_row, size.ws_col);
  fits_ = LINES >= Rows && COLS >= Columns;
  RepaintAll();
}

void Presenter::RepaintAll() {
  shownValid_ = false;
  noticeShown_ = false;
  // Makes the next refresh clear the terminal and send everything, even cells curses believes are
  // already there.
  clearok(curscr, TRUE);
}

void Presenter::Flush() {
  if (!fits_) {
    if (!noticeShown_) ShowNotice();
  } else {
    const uint8_t* screen = HostVisibleScreen();
    bool monochrome = HostMonochrome();
    TerminalColours colours = monochrome ? TerminalColours::Monochrome : colours_;
    // The same cell value looks different in the other mode, so comparing values alone would leave
    // old cells standing.
    if (monochrome != shownMonochrome_) shownValid_ = false;
    bool changed = !shownValid_;
    for (int cell = 0; cell < Rows * Columns; ++cell) {
      uint8_t character = screen ? screen[2 * cell] : ' ';
      uint8_t attribute = screen ? screen[2 * cell + 1] : 0x07;
      // A light grey 'A' (attribute 0x07) is kept as 0x0741.
      uint16_t value = uint16_t(attribute << 8 | character);
      if (shownValid_ && shown_[cell] == value) continue;
      DrawCell(cell / Columns, cell % Columns, character, attribute, colours);
      shown_[cell] = value;
      changed = true;
    }
    shownValid_ = true;
    shownMonochrome_ = monochrome;
    // A wait wakes at every clock tick: with nothing new, curses is not asked
    // to compare its screens again.
    uint8_t row, column;
    HostCursor(&row, &column);
    uint16_t cursor = uint16_t(row << 8 | column);
    // Needed after any drawn cell even if the cursor stayed put: drawing moves the curses cursor,
    // and PlaceCursor makes the update that writes the cells out.
    if (changed || cursor != shownCursor_) PlaceCursor(row, column);
    shownCursor_ = cursor;
  }
  Send(marker_ ? FlushMarker : std::string_view());
}

void Presenter::Send(std::string_view extra) {
  if (cursesWrote_) {
    // Curses has finished writing: a read that does not fill the buffer
    // has emptied the pipe.
    char buffer[16384];
    // The count starts as a full buffer so that the first read happens, and is set back to full
    // after an interruption to try again. If the data ends exactly at 16384 bytes, one more read
    // finds nothing and ends the loop.
    for (ssize_t count = ssize_t(sizeof buffer); count == ssize_t(sizeof buffer);) {
      count = read(curses_, buffer, sizeof buffer);
      if (count > 0) pending_.append(buffer, size_t(count));
      if (count < 0 && errno == EINTR) count = ssize_t(sizeof buffer);
    }
    cursesWrote_ = false;
  }
  pending_.append(extra);
  for (size_t done = 0; done < pending_.size();) {
    ssize_t written = write(tty_, pending_.data() + done, pending_.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {  // someone made the terminal non-blocking
      pollfd ready{tty_, POLLOUT, 0};
      poll(&ready, 1, -1);
      continue;
    }
    if (written <= 0) break;  // the terminal is gone
    done += size_t(written);
  }
  pending_.clear();
}

void Presenter::ShowNotice() {
  attr_set(A_NORMAL, PairOf(7, 0), nullptr);
  erase();
  std::vector<std::string> lines = SizeNoticeLines(COLS, LINES, resizeTool_);
  for (int row = 0; row < int(lines.size()) && row < LINES; ++row) mvaddnstr(row, 0, lines[row].c_str(), COLS);
  bool parked = !HideCursor();
  leaveok(stdscr, !parked);
  if (parked) move(LINES - 1, COLS - 1);
  Update();
  noticeShown_ = true;
  shownValid_ = false;  // the screen comes back whole
}

void Presenter::DrawCell(int row, int column, uint8_t character, uint8_t attribute, TerminalColours colours) {
  CellStyle style = MapAttribute(attribute, colours);
  // Drawn as a space rather than skipped, so the cell's background still appears and an older
  // character is wiped out.
  if (style.invisible) character = ' ';
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  if (style.underline) attributes |= A_UNDERLINE;
  if (style.reverse) attributes |= A_REVERSE;
  short pair = colours == TerminalColours::Monochrome ? PairOf(7, 0) : PairOf(style.foreground, style.background);
  if (utf8_) {
    wchar_t glyph[2] = {wchar_t(Cp437Unicode[character]), L'\0'};
    cchar_t cell;
    setcchar(&cell, glyph, attributes, pair, nullptr);
    mvadd_wch(row, column, &cell);
  } else {
    NarrowGlyph glyph = Cp437Narrow(character);
    // The cast through uint8_t keeps a character from 0x80 up from being sign-extended into the
    // attribute bits.
    chtype ch = glyph.alternate ? NCURSES_ACS(glyph.ch) : chtype(uint8_t(glyph.ch));
    mvaddch(row, column, ch | attributes | COLOR_PAIR(pair));
  }
}

// Where the terminal cannot hide the cursor, it waits in the bottom-right
// corner instead, out of the way as the hidden cursor was on the PC.
bool Presenter::HideCursor() { return curs_set(0) != ERR; }

// A position outside the 25x80 screen means a hidden cursor. The cursor is turned on only after
// the update, once it has reached its place.
void Presenter::PlaceCursor(uint8_t row, uint8_t column) {
  bool shown = row < Rows && column < Columns;
  bool parked = !shown && !HideCursor();
  if (parked) {
    row = Rows - 1;
    column = Columns - 1;
  }
  // With the cursor hidden, curses may leave it wherever drawing ended, which saves a move; a
  // shown or parked one must land exactly.
  leaveok(stdscr, !shown && !parked);
  if (shown || parked) move(row, column);
  Update();
  if (shown) curs_set(1);
}

void Presenter::Update() {
  cursesWrote_ = true;
  wnoutrefresh(stdscr);
  doupdate();
}
