// The screen layer's program-wide variables are all defined in
// ScreenState.cpp, where ResetScreenState gives each the value the program
// starts with; the tests call it to start a program afresh.
#pragma once
#include <cstdint>

void ResetScreenState();

// The directories that SaveCurrentDir remembered, one per drive, oldest first:
// RestoreDirs walks them from the end, newest first.
struct SavedDir {
  int16_t drive;
  char path[80];
};
extern SavedDir SavedDirs[26];
extern int SavedDirCount;
