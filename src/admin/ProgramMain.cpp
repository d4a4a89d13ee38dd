/*
 * Sets up the handlers and the screen before the link file is read, so that a failure there can be
 * shown in an ErrorBox.
 */
#include "admin/ProgramMain.h"

#include "admin/HelpScreen.h"
#include "admin/MainScreen.h"
#include "admin/StartupPaths.h"
#include "admin/TitleScreen.h"
#include "menus/MessageBox.h"
#include "platform/core/ProgramPath.h"
#include "screen/Handlers.h"
#include "screen/Video.h"

void ProgramMain(int argc, char** argv) {
  InstallCriticalErrorHandler();
  InstallBreakHandler();
  InstallHelpKey();
  InitVideo();

  // An empty argument list has no program name to use.
  const char* argument0 = argc > 0 ? argv[0] : "";
  UserFileDirectory found = LocateUserFile(ProgramPath(argument0));
  if (found.linkFileUnreadable) ErrorBox("Cannot read link file %s", found.linkFilePath.c_str());

  ShowTitleScreen();
  MenuLoop();
}
