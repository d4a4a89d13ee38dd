// The main screen and the menu loop that runs the five commands.
#include "admin/MainScreen.h"

#include <iterator>

#include "admin/DiskUsers.h"
#include "admin/Settings.h"
#include "admin/StartupPaths.h"
#include "admin/StatusDisplay.h"
#include "admin/UnlockUser.h"
#include "menus/MenuBar.h"
#include "menus/MessageBox.h"
#include "menus/ProgramExit.h"
#include "platform/DosFiles.h"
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

void RunStatus() {
  ShowStatus();
  ShowTitleScreen();
}

[[noreturn]] void RunExit() {
  ScreenControl(12);
  ProgramExit(0);
}

struct Command {
  void (*run)();
  bool needsUserFile;
};

// Parallel to the item and description tables below.
constexpr Command Commands[] = {
    {[] { AddUsers(); }, true},
    {[] { DeleteUsers(); }, true},
    {[] { UnlockUser(); }, true},
    {RunStatus, true},
    {RunExit, false},
};

const char* const Items[] = {"Add", "Delete", "Unlock", "Status", "Exit", nullptr};

const char* const AddDescription[] = {"Add K&V user", nullptr};
const char* const DeleteDescription[] = {"Remove K&V user", nullptr};
const char* const UnlockDescription[] = {"Free locked K&V user", nullptr};
const char* const StatusDescription[] = {"Display K&V user status", nullptr};
const char* const ExitDescription[] = {"Terminate K&V User Management", nullptr};
const DescriptionList Descriptions[] = {AddDescription, DeleteDescription, UnlockDescription,
                                        StatusDescription, ExitDescription};

static_assert(std::size(Commands) == std::size(Descriptions));
static_assert(std::size(Items) == std::size(Commands) + 1);

}  // namespace

void ShowTitleScreen() {
  ScreenControl(12);
  SetTextAttr(BrightAttr);
  DrawBox(0, 0, HeadingBottom, LastColumn);
  PutCentered(5, CentreColumn, "%s", "K&V User Management Program");
  SetTextAttr(NormalAttr);
  DrawBox(WorkTop, 0, WorkBottom, LastColumn);
  PutCentered(6, CentreColumn, "%s", MakerName);
  PutCentered(7, CentreColumn, "%s", MakerYear);
  PutCentered(8, CentreColumn, "%s", MakerRights);
  PutCentered(9, CentreColumn, "%s", "Version 4.0");
  for (const TextLine& line : Instructions) PutText(line.row, line.column, line.text);
}

void MenuLoop() {
  int16_t choice = 0;
  for (;;) {
    MenuBar(Items, Descriptions, choice);
    if (choice < 0 || choice >= int16_t(std::size(Commands))) continue;
    const Command& command = Commands[choice];
    if (command.needsUserFile && !HostFileExists(UserFilePath.c_str())) {
      ErrorBox("User file does not exist: %s", UserFilePath.c_str());
      continue;
    }
    command.run();
  }
}
