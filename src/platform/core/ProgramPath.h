// The full path of the running program, as DOS 3 passes it in argument 0.
#pragma once
#include <string>

// The host's own report of the executable (/proc/self/exe); argument0 only
// where the host has no such report.
std::string ProgramPath(const char* argument0);

// Makes ProgramPath answer path (empty: back to the host's report). The
// headless machine uses it to start the program from a test's directory.
void HostReportProgramPath(const std::string& path);
