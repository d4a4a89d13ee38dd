// A fresh headless machine with every program-wide variable at the value the
// program starts with, each layer resetting its own. Free of GoogleTest, so
// that the fuzz targets use it too.
#pragma once
#include "admin/AdminState.h"
#include "lists/ListState.h"
#include "menus/MenuState.h"
#include "platform/Headless.h"
#include "screen/ScreenState.h"
#include "screen/Video.h"
#include "userfile/UserFileState.h"

inline void ResetProgramState(const MachineConfig& config = MachineConfig{}) {
  HeadlessStart(config);
  ResetScreenState();
  ResetListState();
  ResetMenuState();
  ResetUserFileState();
  ResetAdminState();
}

// ResetProgramState, then InitVideo(-1, -1, -1) as start-up does.
inline void StartFreshMachine(const MachineConfig& config = MachineConfig{}) {
  ResetProgramState(config);
  InitVideo(-1, -1, -1);
}
