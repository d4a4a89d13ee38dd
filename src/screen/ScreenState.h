// The screen layer's program-wide variables are all defined in
// ScreenState.cpp, where ResetScreenState gives each the value the program
// starts with; the tests call it to start a program afresh.
#pragma once
#include <cstdint>

void ResetScreenState();
