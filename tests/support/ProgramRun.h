// A built program run to its end, its standard output and error caught
// together, for tests of commands that print a report.
#pragma once
#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  std::string out;
};

// Runs argv[0] with argv; inChild, where given, runs in the child just
// before the program starts (to set its environment or drop privileges) and
// answers false to give up, which makes the status 126.
ProgramRun RunProgram(const std::vector<std::string>& argv, const std::function<bool()>& inChild = nullptr);
