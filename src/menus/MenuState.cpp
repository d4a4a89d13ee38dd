// Every program-wide variable of the menu layer, and the values it starts
// with. The definitions leave the values to ResetMenuState, which runs before
// main and again whenever a test starts a program afresh, so the two cannot
// differ: a variable added to the menu layer belongs here and in it.
#include "menus/MenuState.h"

#include "menus/ProgramExit.h"

// Part of this layer's interface; nothing in kvusers sets it.
int16_t RestoreVideoAtExit;

void ResetMenuState() { RestoreVideoAtExit = 0; }

namespace {
[[maybe_unused]] const bool Started = (ResetMenuState(), true);
}  // namespace
