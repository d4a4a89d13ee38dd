// The user file module's program-wide variables are all defined in
// UserFileState.cpp, where ResetUserFileState gives each the value the
// program starts with; the tests call it to start a program afresh.
#pragma once

void ResetUserFileState();
