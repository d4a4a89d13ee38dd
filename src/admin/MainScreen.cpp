// The menu loop that runs the five commands.
#include "admin/MainScreen.h"

#include <iterator>

#include "admin/DiskUsers.h"
#include "admin/StartupPaths.h"
#include "admin/StatusDisplay.h"
#include "admin/TitleScreen.h"
#include "admin/UnlockUser.h"
#include "menus/MenuBar.h"
#include "menus/MessageBox.h"
#include "menus/ProgramExit.h"
#include "platform/files/DosFiles.h"
#include "screen/Video.h"

namespace {

// ShowStatus returns with its listing still on the screen, so the main screen is drawn again here.
void RunStatus() {
  ShowStatus();
  ShowTitleScreen();
}

[[noreturn]] void RunExit() {
  ScreenControl(ControlClearScreen);
  ProgramExit(0);
}

// Exit alone does without the user file, so the program can be left even when the file is missing.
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

// The null pointer ends the list, which makes this table one longer than the others.
const char* const Items[] = {"Add", "Delete", "Unlock", "Status", "Exit", nullptr};

const char* const Descriptions[] = {"Add K&V user", "Remove K&V user", "Free locked K&V user",
                                   "Display K&V user status", "Terminate K&V User Management"};

// One choice indexes all three tables, so a command added to only one of them must fail to
// compile.
static_assert(std::size(Commands) == std::size(Descriptions));
static_assert(std::size(Items) == std::size(Commands) + 1);

}  // namespace

void MenuLoop() {
  int16_t choice = 0;
  for (;;) {
    MenuBar(Items, Descriptions, choice);
    const Command& command = Commands[choice];
    // Asked at each choice, so a file created while the menu is up is found without a restart.
    if (command.needsUserFile && !HostFileExists(UserFilePath.c_str())) {
      ErrorBox("User file does not exist: %s", UserFilePath.c_str());
      continue;
    }
    command.run();
  }
}
