// Every program-wide variable of the list layer, and the values it starts
// with. The definitions leave the values to ResetListState, which runs before
// main and again whenever a test starts a program afresh, so the two cannot
// differ: a variable added to the list layer belongs here and in it.
#include "lists/ListState.h"

#include <cstring>

#include "lists/Pointing.h"

char PointingText[80];

void ResetListState() {
  std::memset(PointingText, 0, sizeof PointingText);
}

namespace {
[[maybe_unused]] const bool Started = (ResetListState(), true);
}  // namespace
