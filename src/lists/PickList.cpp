// The pick list: a framed box of items over the screen, a highlight bar moved
// by cursor keys, first letters or type-ahead, and the screen put back after.
#include "lists/PickList.h"

#include <algorithm>
#include <cstring>

#include "lists/KeyTables.h"
#include "lists/PaintAttr.h"
#include "lists/Pointing.h"
#include "platform/core/Heap.h"
#include "screen/ConsoleKey.h"
#include "screen/Speaker.h"
#include "screen/Video.h"

namespace {

constexpr int16_t MinTextWidth = 4;  // room for the word of the marker
constexpr char MarkerWord[] = "more";
constexpr char MarkerDot = char(0xFA);
constexpr uint8_t FrameLine = 0xC4;

enum class Outcome { Open, Accepted, Escaped, NoMemory };

class PickListRun {
 public:
  PickListRun(const char* const* items, int16_t top, int16_t left, ListSelectHandler onSelect, int16_t rows);
  ~PickListRun();
  // PickAccepted when the box is shown, else the result the list ends with.
  int16_t Open(int16_t incomingIndex);
  Outcome Run();
  void Close();
  int16_t Current() const { return current_; }

 private:
  void Draw();
  void DrawPage();
  void PaintBar();
  Outcome HandleKey(KeyCode key);
  Outcome HandleOtherKey(KeyCode key);
  void MoveBy(int16_t step);
  void Wrap(bool toStart);
  void PageDown();
  void PageUp();
  void ShowFound(int16_t found);
  Outcome StartPointing(KeyCode character, KeyCode alternative);
  void TypeNext(KeyCode character);
  void SearchTyped(KeyCode character, KeyCode alternative);
  void TakeBackTyped();
  void Refuse() { beepPending_ = true; }
  void PutCursorBack() const { SetCursor(cursorRow_, cursorCol_); }
  int16_t BarRow() const { return int16_t(top_ + 1 + current_ - pageTop_); }

  const char* const* items_;
  ListSelectHandler onSelect_;
  int16_t count_ = 0, width_ = MinTextWidth, rows_ = 0;
  int16_t top_ = 0, left_ = 0, bottom_ = 0, right_ = 0;
  int16_t current_ = 0, pageTop_ = 0, drawnIndex_ = -1, drawnPageTop_ = -1;
  int16_t rowOffset_ = 0, lastVisible_ = 0;
  bool forward_ = true, beepPending_ = false, pointing_ = false;
  bool barShowsTyped_ = false;  // the bar is still in pointing colours
  int16_t typedPos_ = 0;
  int16_t* history_ = nullptr;
  int16_t historyFill_ = 0;
  uint8_t* saveArea_ = nullptr;
  char marker_[77] = {};
  uint16_t savedAttr_;
  int16_t cursorRow_, cursorCol_;  // the hidden position, kept while the list is open
};

PickListRun::PickListRun(const char* const* items, int16_t top, int16_t left, ListSelectHandler onSelect,
                         int16_t rows)
    : items_(items), onSelect_(onSelect), top_(top), left_(left), savedAttr_(TextAttr), cursorRow_(CursorRow),
      cursorCol_(CursorCol) {
  // Lengths are capped at a screen width; a box that wide is refused anyway.
  for (; items_[count_]; ++count_)
    width_ = std::max(width_, int16_t(std::min(std::strlen(items_[count_]), size_t(ScreenColumns))));
  // Any count of rows below one would leave no room for the bar: it means all.
  rows_ = rows < 1 || rows > count_ ? count_ : rows;
  // The frame lines round rows_ item rows of the text and its two margins.
  bottom_ = int16_t(top_ + rows_ + 1);
  right_ = int16_t(left_ + width_ + 3);
}

// Only a run cut short by an exception from the key read gets here with blocks held.
PickListRun::~PickListRun() {
  HostFree(history_);
  HostFree(saveArea_);
}

int16_t PickListRun::Open(int16_t incomingIndex) {
  // An empty table or a box that leaves the screen is not shown at all.
  if (count_ == 0 || top_ < 0 || bottom_ > LastRow || left_ < 0 || right_ > LastColumn) return PickEscaped;
  std::memset(marker_, MarkerDot, size_t(width_));
  std::memcpy(marker_ + (width_ - MinTextWidth) / 2, MarkerWord, MinTextWidth);

  saveArea_ = static_cast<uint8_t*>(HostAlloc(size_t(bottom_ - top_ + 1) * size_t(right_ - left_ + 1) * 2));
  if (!saveArea_) return PickNoMemoryForBox;
  SaveArea(top_, left_, bottom_, right_, saveArea_);
  FillArea(top_, left_, bottom_, right_, BlankCell(ReverseAttr));
  SetTextAttr(ReverseAttr);
  DrawBox(top_, left_, bottom_, right_);
  SetTextAttr(ReverseAttr);
  PutCursorBack();

  current_ = incomingIndex >= 0 && incomingIndex < count_ ? incomingIndex : 0;
  pageTop_ = int16_t(current_ / rows_ * rows_);
  return PickAccepted;
}

Outcome PickListRun::Run() {
  for (;;) {
    if (beepPending_) {
      beepPending_ = false;
      Beep(1);
    }
    // A key may move the page without moving the bar (End on the last item
    // of a scrolled page): the screen follows either, so that the next key
    // steps from what is shown.
    if (current_ != drawnIndex_ || pageTop_ != drawnPageTop_)
      Draw();
    else if (pointing_ || barShowsTyped_)
      PaintBar();
    Outcome outcome = HandleKey(GetKeyWithHelp());
    if (outcome != Outcome::Open) return outcome;
  }
}

void PickListRun::Draw() {
  bool itemChanged = current_ != drawnIndex_;
  if (drawnIndex_ != -1)
    PaintAttr(int16_t(top_ + 1 + drawnIndex_ - drawnPageTop_), int16_t(left_ + 1), int16_t(width_ + 2),
              ReverseAttr);
  bool pageChanged = pageTop_ != drawnPageTop_;
  drawnPageTop_ = pageTop_;
  lastVisible_ = std::min(int16_t(pageTop_ + rows_ - 1), int16_t(count_ - 1));
  rowOffset_ = int16_t(current_ - pageTop_);
  if (pageChanged) DrawPage();
  PaintBar();
  if (onSelect_ && itemChanged) {
    onSelect_(current_);
    SetTextAttr(ReverseAttr);
  }
  PutCursorBack();
  drawnIndex_ = current_;
}

// The item rows of the page and the frame lines, with a marker where more
// items lie above or below.
void PickListRun::DrawPage() {
  FillArea(int16_t(top_ + 1), int16_t(left_ + 1), int16_t(bottom_ - 1), int16_t(right_ - 1), BlankCell(ReverseAttr));
  for (int16_t k = pageTop_; k <= lastVisible_; ++k) {
    SetCursor(int16_t(top_ + 1 + k - pageTop_), int16_t(left_ + 1));
    ScreenPrintf("%c%s", ' ', items_[k]);
  }
  SetTextAttr(ReverseAttr);
  auto frameLine = [&](int16_t row, bool marked) {
    if (marked) {
      SetCursor(row, int16_t(left_ + 2));
      ScreenPrintf("%s", marker_);
    } else {
      FillArea(row, int16_t(left_ + 1), row, int16_t(right_ - 1), ReverseAttr | FrameLine);
    }
  };
  frameLine(top_, pageTop_ != 0);
  frameLine(bottom_, lastVisible_ != count_ - 1);
}

// Pointing mode lights the prefix column and the typed characters only.
void PickListRun::PaintBar() {
  int16_t row = BarRow(), column = int16_t(left_ + 1), length = int16_t(width_ + 2);
  barShowsTyped_ = pointing_;
  if (!pointing_) {
    PaintAttr(row, column, length, BrightAttr);
    return;
  }
  PaintAttr(row, column, length, NormalAttr);
  PaintAttr(row, column, int16_t(typedPos_ + 2), BrightAttr);
}

Outcome PickListRun::HandleKey(KeyCode key) {
  // Space and Backspace first; the movement keys, Enter and Esc end
  // pointing mode, also when they are refused.
  switch (key) {
    case KeySpace:
      if (pointing_)
        TypeNext(key);
      else if (forward_)
        current_ == count_ - 1 ? Wrap(true) : MoveBy(1);
      else
        current_ == 0 ? Wrap(false) : MoveBy(-1);
      return Outcome::Open;
    case KeyBackspace:
      pointing_ ? TakeBackTyped() : Refuse();
      return Outcome::Open;
    case KeyDown: case KeyUp: case KeyPgDn: case KeyPgUp: case KeyHome: case KeyEnd:
    case KeyEnter: case KeyEsc:
      pointing_ = false;
      break;
    default:
      break;
  }
  switch (key) {
    case KeyDown:
      forward_ = true;
      current_ == count_ - 1 ? Refuse() : MoveBy(1);
      return Outcome::Open;
    case KeyUp:
      forward_ = false;
      current_ == 0 ? Refuse() : MoveBy(-1);
      return Outcome::Open;
    case KeyPgDn:
      forward_ = true;
      current_ == count_ - 1 ? Refuse() : PageDown();
      return Outcome::Open;
    case KeyPgUp:
      forward_ = false;
      current_ == 0 ? Refuse() : PageUp();
      return Outcome::Open;
    case KeyHome:
      forward_ = true;
      current_ = pageTop_ = 0;
      return Outcome::Open;
    case KeyEnd:
      forward_ = false;
      current_ = int16_t(count_ - 1);
      pageTop_ = int16_t(current_ / rows_ * rows_);
      return Outcome::Open;
    case KeyEnter:
      return Outcome::Accepted;
    case KeyEsc:
      return Outcome::Escaped;
    default:
      return HandleOtherKey(key);
  }
}

// One item on, scrolling by a line when the bar is on the edge row.
void PickListRun::MoveBy(int16_t step) {
  if (step > 0 && rowOffset_ == rows_ - 1) ++pageTop_;
  if (step < 0 && rowOffset_ == 0) --pageTop_;
  current_ = int16_t(current_ + step);
}

void PickListRun::Wrap(bool toStart) {
  current_ = toStart ? 0 : int16_t(count_ - 1);
  pageTop_ = int16_t(current_ / rows_ * rows_);
}

// Page steps keep the bar on its row of the box where they can.
void PickListRun::PageDown() {
  if (pageTop_ + rows_ > count_ - 1) {
    current_ = int16_t(count_ - 1);
    return;
  }
  pageTop_ = int16_t(pageTop_ + rows_);
  current_ = std::min(int16_t(pageTop_ + rowOffset_), int16_t(count_ - 1));
}

void PickListRun::PageUp() {
  if (pageTop_ == 0) {
    current_ = 0;
    return;
  }
  pageTop_ = std::max(int16_t(pageTop_ - rows_), int16_t(0));
  current_ = int16_t(pageTop_ + rowOffset_);
}

Outcome PickListRun::HandleOtherKey(KeyCode key) {
  KeyCode alternative = 0;
  bool altKey = AltKeyToChar(key, alternative) != 0;
  if (altKey) return StartPointing(key, alternative);
  if (pointing_) {
    TypeNext(key);
    return Outcome::Open;
  }
  int16_t found = FindByInitial(key, items_, current_, forward_);
  found < 0 ? Refuse() : ShowFound(found);
  return Outcome::Open;
}

// A found item off the page shown brings up the page that holds it.
void PickListRun::ShowFound(int16_t found) {
  current_ = found;
  if (current_ < pageTop_ || current_ > lastVisible_) pageTop_ = int16_t(current_ / rows_ * rows_);
}

Outcome PickListRun::StartPointing(KeyCode character, KeyCode alternative) {
  if (!history_) {
    // Every typed character kept needs an item at least that long, so at
    // most width + 1 entries are ever filled.
    history_ = static_cast<int16_t*>(HostAlloc(size_t(width_ + 2) * sizeof(int16_t)));
    if (!history_) return Outcome::NoMemory;
  }
  pointing_ = true;
  typedPos_ = 0;
  history_[0] = current_;
  historyFill_ = 1;
  SearchTyped(character, alternative);
  return Outcome::Open;
}

void PickListRun::TypeNext(KeyCode character) {
  ++typedPos_;
  SearchTyped(character, 0);
}

void PickListRun::SearchTyped(KeyCode character, KeyCode alternative) {
  int16_t found = PointingSearch(character, items_, current_, typedPos_);
  if (found < 0 && alternative) found = PointingSearch(alternative, items_, current_, typedPos_);
  if (found >= 0) {
    ShowFound(found);
    history_[historyFill_++] = found;
    return;
  }
  Refuse();
  if (typedPos_ == 0)
    pointing_ = false;
  else
    --typedPos_;
}

void PickListRun::TakeBackTyped() {
  current_ = history_[--historyFill_ - 1];
  if (typedPos_ == 0)
    pointing_ = false;
  else
    --typedPos_;
  if (current_ < drawnPageTop_ || current_ > lastVisible_) pageTop_ = current_;
}

void PickListRun::Close() {
  HostFree(history_);
  history_ = nullptr;
  RestoreArea(top_, left_, bottom_, right_, saveArea_);
  PutCursorBack();
  SetTextAttr(savedAttr_);
  HostFree(saveArea_);
  saveArea_ = nullptr;
}

}  // namespace

int16_t PickList(const char* const* items, int16_t* index, int16_t top, int16_t left, ListSelectHandler onSelect,
                 int16_t rows) {
  int16_t callerRow = CursorRow, callerCol = CursorCol;
  HideCursor();
  int16_t result;
  {
    PickListRun list(items, top, left, onSelect, rows);
    result = list.Open(*index);
    if (result == PickAccepted) {
      switch (list.Run()) {
        case Outcome::Accepted:
          *index = list.Current();
          break;
        case Outcome::NoMemory:
          result = PickNoMemoryForPointing;
          break;
        default:
          result = PickEscaped;
          break;
      }
      list.Close();
    }
  }
  SetCursor(callerRow, callerCol);
  return result;
}

const char* PickListShortage(int16_t result) {
  switch (result) {
    case PickNoMemoryForBox:
      return "Insufficient memory for popup menu";
    case PickNoMemoryForPointing:
      return "Insufficient memory for incremental menu pointing";
    default:
      return nullptr;
  }
}
