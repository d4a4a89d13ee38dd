// The lines of kvusers --check: one fact a line, a problem followed by its
// fixes, and the count of problems that decides the exit status.
#include "admin/CheckReport.h"

#include <cstdio>
#include <string>

#include "userfile/FileImage.h"

int CheckProblems = 0;

namespace {

// Paths come from the link file and the mount table: a byte outside
// printable ASCII is shown as \xNN, never sent to the terminal as it is.
std::string Printable(const std::string& text) { return ShownText(text, true); }

}  // namespace

void Fact(const std::string& name, const std::string& value) {
  std::printf("%s: %s\n", Printable(name).c_str(), Printable(value).c_str());
}

void Problem(const std::string& name, const std::string& value, const std::vector<std::string>& fixes) {
  ++CheckProblems;
  std::printf("problem: %s: %s\n", Printable(name).c_str(), Printable(value).c_str());
  Fixes(fixes);
}

void Fixes(const std::vector<std::string>& fixes) {
  for (const std::string& fix : fixes) std::printf("  fix: %s\n", Printable(fix).c_str());
}
