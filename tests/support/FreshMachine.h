// A fresh headless machine with every program-wide variable at the value the
// program starts with, each layer resetting its own. Free of GoogleTest, so
// that the fuzz targets and benchmarks use it too.
#pragma once
#include "admin/AdminState.h"
#include "lists/ListState.h"
#include "platform/core/Backend.h"
#include "platform/core/Memory.h"
#include "platform/headless/Headless.h"
#include "screen/Keyboard.h"
#include "screen/ScreenState.h"
#include "screen/Video.h"
#include "userfile/UserFileState.h"

// A new machine (colour by default) and the program's state as it starts,
// before the screen layer has looked at the machine.
inline void ResetMachine(const MachineConfig& config = MachineConfig{}) {
  HeadlessStart(config);
  ResetScreenState();
  ResetListState();
  ResetUserFileState();
  ResetAdminState();
}

// ResetMachine, then InitVideo() as start-up does.
inline void StartMachine(const MachineConfig& config = MachineConfig{}) {
  ResetMachine(config);
  InitVideo();
}

// A machine with the monochrome adapter alone, starting in its mode 7.
inline MachineConfig MonoMachine() {
  MachineConfig config;
  config.monoAdapter = true;
  config.colourAdapter = false;
  config.startMode = 7;
  return config;
}
