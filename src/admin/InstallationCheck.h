// kvusers --check: the installation as this program, run by this login,
// will use it, one fact a line, each problem followed by how to fix it.
// Writes nothing and never takes over the terminal.
#pragma once

// Prints the report on standard output. 0 when the program will work, 1
// when it will not.
int CheckInstallation(const char* argument0);
