// The administration program's program-wide variables are all defined in
// AdminState.cpp, where ResetAdminState gives each the value the program
// starts with; the tests call it to start a program afresh.
#pragma once

void ResetAdminState();
