// The lines of kvusers --check: one fact a line, a problem followed by its
// fixes, and the count of problems that decides the exit status.
#include "admin/CheckReport.h"

#include <cstdio>

int CheckProblems = 0;

void Fact(const std::string& name, const std::string& value) { std::printf("%s: %s\n", name.c_str(), value.c_str()); }

void Problem(const std::string& name, const std::string& value, const std::vector<std::string>& fixes) {
  ++CheckProblems;
  std::printf("problem: %s: %s\n", name.c_str(), value.c_str());
  Fixes(fixes);
}

void Fixes(const std::vector<std::string>& fixes) {
  for (const std::string& fix : fixes) std::printf("  fix: %s\n", fix.c_str());
}
