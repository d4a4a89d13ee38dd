// Every program-wide variable of the user file module, and the values it
// starts with. The definitions leave the values to ResetUserFileState, which
// runs before main and again whenever a test starts a program afresh, so the
// two cannot differ: a variable added to the module belongs here and in it.
#include "userfile/UserFileState.h"

#include "userfile/UserFile.h"

uint16_t RecordCount;
uint16_t UserFileOpenError;
UserFileImage SearchImage;

void ResetUserFileState() {
  RecordCount = 0;
  UserFileOpenError = 0;
  SearchImage = UserFileImage{};
}

namespace {
[[maybe_unused]] const bool Started = (ResetUserFileState(), true);
}  // namespace
