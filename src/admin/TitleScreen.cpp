// The main screen behind the menu: the title, the maker's notice and the
// instructions.
#include "admin/TitleScreen.h"

#include "admin/Settings.h"
#include "screen/Text.h"
#include "screen/Video.h"

namespace {

struct TextLine {
  int16_t row, column;
  const char* text;
};

// Rows 16 and 19 start with the byte 9 (a ring); 0x11 0xC4 0xD9 draw the Enter key.
constexpr TextLine Instructions[] = {
    {11, 4, "The User Management Program enables you to maintain a file of users who"},
    {12, 4, "can run K&V.  Choose from the menu at the top of this screen to add or"},
    {13, 4, "delete an K&V user, to unlock a user, or to check the status of all the"},
    {14, 4, "K&V users in the user file."},
    {16, 6, "\t  Use the right or left cursor keys to highlight the menu option"},
    {17, 9, "you want to select, or type the first letter of the option."},
    {19, 6, "\t  Press \x11\xC4\xD9 [Enter] to perform the selected operation."},
    {22, 4, "Press F1 for HELP."},
};

}  // namespace

void ShowTitleScreen() {
  ScreenControl(ControlClearScreen);
  SetTextAttr(BrightAttr);
  DrawBox(0, 0, HeadingBottom, LastColumn);
  PutCentered(5, CentreColumn, "%s", "K&V User Management Program");
  SetTextAttr(NormalAttr);
  DrawBox(WorkTop, 0, WorkBottom, LastColumn);
  PutCentered(6, CentreColumn, "%s", MakerName);
  PutCentered(7, CentreColumn, "%s", MakerYear);
  PutCentered(8, CentreColumn, "%s", MakerRights);
  PutCentered(9, CentreColumn, "%s", "Version " KV_VERSION);
  for (const TextLine& line : Instructions) PutText(line.row, line.column, line.text);
}
