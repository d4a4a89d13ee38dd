// The status display: the listing, its paging, and the re-read every three seconds.
#include "admin/StatusDisplay.h"

#include <cstring>
#include <iterator>

#include "admin/HelpScreen.h"
#include "admin/StartupPaths.h"
#include "menus/MessageBox.h"
#include "screen/Delay.h"
#include "screen/Keyboard.h"
#include "screen/Speaker.h"
#include "screen/Text.h"
#include "screen/Video.h"
#include "userfile/UserFile.h"

namespace {

constexpr int16_t FirstEntryRow = 5;
constexpr int16_t LastEntryRow = FirstEntryRow + StatusColumnEntries - 1;
constexpr int16_t TotalRow = 2;
constexpr int16_t BottomRow = LastRow;
// The file is read again once three seconds of the DOS clock have turned
// since the last reading, however many keys came meanwhile.
constexpr int16_t RereadSeconds = 3;

struct ColumnText {
  int16_t column;
  const char* text;
};

constexpr ColumnText Headings[] = {
    {0, "Serial Number"},
    {16, "User ID"},
    {41, "Serial Number"},
    {57, "User ID"},
};

// Where the serial number and the user ID of an entry go, for the left and
// the right half of a page.
struct EntryColumns {
  int16_t serial, userId;
};
constexpr EntryColumns PageHalves[] = {{2, 16}, {43, 57}};

struct StatusTable {
  StatusEntry entries[MaxStatusEntries + 1];  // room for the end marker
  int16_t count;
};

void DrawStatusFrame() {
  ScreenControl(ControlClearScreen);
  SetTextAttr(NormalAttr);
  DrawBox(0, 0, HeadingBottom, LastColumn);
  SetTextAttr(BrightAttr);
  PutCentered(1, CentreColumn, "%s", "K&V REPORT WRITER USER STATUS");
  SetTextAttr(UnderlineAttr);
  for (const ColumnText& heading : Headings) PutText(4, heading.column, heading.text);
}

// Every record up to the end of the file, not just the counted ones, goes
// into the table unless its serial number is 0 (deleted). More than 255 such
// records can only come from records beyond the count; the table then keeps
// the first 255 and the total counts only those. A read that yields less
// than a batch, or fails, is the end of the file. A file that holds no more
// than its 255 counted records comes in with one read.
int16_t ReadStatusTable(StatusTable& table) {
  // The first batch comes in with the head, in the same read.
  int16_t handle = -1;
  UserFileImage image;
  constexpr uint16_t BatchRecords = std::size(image.records);
  if (OpenAndReadUserFile(UserFilePath.c_str(), OpenRead, ShareDenyNone, &handle, &image, BatchRecords) != 0)
    return 1;
  table.count = 0;
  UserRecord* batch = image.records;
  uint16_t read = ImageRecords(image);
  for (;;) {
    for (uint16_t i = 0; i < read && table.count < MaxStatusEntries; ++i) {
      const int32_t serial = SerialValue(batch[i].serial);
      if (serial == 0) continue;
      StatusEntry& entry = table.entries[table.count++];
      entry.serial = serial;
      std::memcpy(entry.userId, batch[i].userId, sizeof entry.userId);
    }
    if (read < BatchRecords || table.count >= MaxStatusEntries) break;
    if (ReadUserRecords(handle, batch, BatchRecords, &read) != 0) read = 0;
  }
  DosClose(handle);
  table.entries[table.count] = StatusEntry{};  // the end marker
  return 0;
}

// The bottom line and the total, redrawn after every re-read.
void DrawStatusSummary(int16_t count) {
  SetTextAttr(NormalAttr);
  FillRows(BottomRow, BottomRow, BlankCell());
  PutText(BottomRow, 0,
          count > StatusPageEntries ? "Use PgUp and PgDn to view users. Press Esc when done"
                                    : "Press Esc to return to main menu");
  SetTextAttr(BrightAttr);
  FillArea(TotalRow, 1, TotalRow, LastColumn - 1, BlankCell());
  PutCentered(TotalRow, CentreColumn, "Total Users: %d", count);
  HideCursor();
}

// PgUp and PgDn move by a page where there is one; every other key but
// "none" is refused. True when the page changed.
bool TurnPage(KeyCode key, int16_t& pageStart, int16_t count) {
  if (key == 0) return false;
  if (key == KeyPgUp && pageStart > 0) {
    pageStart -= StatusPageEntries;
    return true;
  }
  if (key == KeyPgDn && pageStart + StatusPageEntries < count) {
    pageStart += StatusPageEntries;
    return true;
  }
  Beep(1);
  return false;
}

}  // namespace

void DrawStatusPage(const StatusEntry* entries, int16_t count) {
  const int16_t shown = count < StatusPageEntries ? count : StatusPageEntries;
  FillRows(FirstEntryRow, LastEntryRow, BlankCell());
  SetTextAttr(BrightAttr);
  for (int16_t i = 0; i < shown && entries[i].serial != 0; ++i) {
    const StatusEntry& entry = entries[i];
    const EntryColumns& columns = PageHalves[i / StatusColumnEntries];
    const int16_t row = int16_t(FirstEntryRow + i % StatusColumnEntries);
    // The field holds 16 characters without a NUL when it is full.
    char userId[sizeof entry.userId + 1] = {};
    std::memcpy(userId, entry.userId, sizeof entry.userId);
    SetCursor(row, columns.serial);
    ScreenPrintf("%11ld", static_cast<long>(entry.serial));
    SetCursor(row, columns.userId);
    ScreenPrintf("%-15s", userId[0] == 0 ? "Inactive" : userId);
  }
  HideCursor();
}

// A key is acted on as soon as it comes; with none waiting the display
// sleeps until one comes or the next re-read is due, so it wakes only for
// those. The page is drawn after a re-read and after a page change.
void ShowStatus() {
  StatusTable table;
  int16_t pageStart = 0;
  bool readNow = true;  // at the start and after the help screen
  int16_t readAt = 0;   // SecondOfHour of the last re-read
  // A Ctrl-Break pressed before the display began had nothing of it to end.
  ForceEsc = 0;
  DrawStatusFrame();
  for (;;) {
    const KeyCode key = PollKey();
    if (key == BiosEsc) return;
    const bool reread = readNow || SecondsSince(readAt) >= RereadSeconds;
    if (reread) {
      if (ReadStatusTable(table) != 0) {
        ErrorBox("Cannot read user file %s", UserFilePath.c_str());
        return;
      }
      readNow = false;
      readAt = SecondOfHour();
      if (pageStart >= table.count) pageStart = 0;
      DrawStatusSummary(table.count);
    }
    if (key == KeyF1) {
      // Straight back to the poll: the file is read and the page drawn at once.
      ShowHelpScreen();
      readNow = true;
      continue;
    }
    const bool pageChanged = TurnPage(key, pageStart, table.count);
    if (pageChanged || reread) DrawStatusPage(table.entries + pageStart, table.count);
    const int16_t untilReread = int16_t(RereadSeconds - SecondsSince(readAt));
    if (key == 0 && untilReread > 0) DelayUntilKey(uint16_t(untilReread * TicksPerSecond));
  }
}
