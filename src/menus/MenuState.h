// The menu layer's program-wide variables are all defined in MenuState.cpp,
// where ResetMenuState gives each the value the program starts with; the
// tests call it to start a program afresh.
#pragma once

void ResetMenuState();
