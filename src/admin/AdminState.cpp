// Every program-wide variable of the administration program, and the values
// it starts with. The definitions leave the values to ResetAdminState, which
// runs before main and again whenever a test starts a program afresh, so the
// two cannot differ: a variable added here belongs in it as well.
#include "admin/AdminState.h"

#include "admin/StartupPaths.h"

std::string UserFilePath;

void ResetAdminState() { UserFilePath.clear(); }

namespace {
[[maybe_unused]] const bool Started = (ResetAdminState(), true);
}  // namespace
