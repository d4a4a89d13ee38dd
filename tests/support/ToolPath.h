// Finding a program the tests and benchmarks run but do not build.
#pragma once
#include <string>

// The first executable called name in the directories of PATH, or "" when
// there is none.
std::string ToolOnPath(const std::string& name);
