// The help key and the one help screen it shows.
#include "admin/HelpScreen.h"

#include <cstdint>
#include <span>

#include "screen/ConsoleKey.h"
#include "screen/Speaker.h"
#include "screen/Text.h"
#include "screen/Video.h"

namespace {

struct HelpLine {
  int16_t row;
  int16_t column;
  const char* text;
};

constexpr const char* HelpTitle = "User Management Menu Options";

constexpr HelpLine Headings[] = {
    {2, 0, "Add"},
    {7, 0, "Delete"},
    {11, 0, "Unlock"},
    {17, 0, "Status"},
};

constexpr HelpLine Body[] = {
    {3, 0, "Choose this option to add a new K&V user serial number.  When prompted,"},
    {4, 0, "insert the disk with the serial number. KVUSERS.EXE, the User Management"},
    {5, 0, "Program, will add the serial number to the user control file."},
    {8, 0, "Choose this option to remove an K&V user.  Delete the serial number of"},
    {9, 0, "the user you want to remove."},
    {12, 0, "Choose this option to unlock a serial number that has remained"},
    {13, 0, "locked after a system failure.  If your system or network fails while"},
    {14, 0, "K&V is running, the serial number in use will remain unavailable until"},
    {15, 0, "you unlock it."},
    {18, 0, "Choose this option to see whether each assigned serial number is in use"},
    {19, 0, "or available.  K&V numbers are marked 'Inactive' when they are not being"},
    {20, 0, "used.  Users' names display next to numbers that are in use.  These"},
    {21, 0, "numbers are locked or unavailable to other users."},
    {23, 2, "Press Esc to continue..."},
};

void PutLines(std::span<const HelpLine> lines) {
  for (const HelpLine& line : lines) PutText(line.row, line.column, line.text);
}

}  // namespace

void InstallHelpKey() { HelpHook = ShowHelpScreen; }

void ShowHelpScreen() {
  uint16_t savedAttr = TextAttr;
  int16_t savedRow = CursorRow;
  int16_t savedCol = CursorCol;
  uint8_t screen[ScreenRows * ScreenColumns * 2];
  SaveRows(0, LastRow, screen);
  FillRows(0, LastRow, BlankCell());
  DrawHelpText();
  HideCursor();
  // The help screen's own wait: F1 here is just another refused key.
  while (ReadConsoleKey() != KeyEsc) Beep(1);
  RestoreRows(0, LastRow, screen);
  SetCursor(savedRow, savedCol);
  SetTextAttr(savedAttr);
}

void DrawHelpText() {
  SetTextAttr(BrightAttr);
  PutCentered(0, CentreColumn, "%s", HelpTitle);
  PutLines(Headings);
  SetTextAttr(NormalAttr);
  PutLines(Body);
}
