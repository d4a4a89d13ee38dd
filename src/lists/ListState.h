// The list layer's program-wide variables are all defined in ListState.cpp,
// where ResetListState gives each the value the program starts with; the
// tests call it to start a program afresh.
#pragma once

void ResetListState();
