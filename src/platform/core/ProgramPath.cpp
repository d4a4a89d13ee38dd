#include "platform/core/ProgramPath.h"

#include <unistd.h>

#include <vector>

namespace {
std::string reportedPath;  // set by a host without a report of its own
}

void HostReportProgramPath(const std::string& path) { reportedPath = path; }

std::string ProgramPath(const char* argument0) {
  if (!reportedPath.empty()) return reportedPath;
  std::vector<char> buffer(256);
  for (;;) {
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return argument0 ? argument0 : "";
    // readlink does not say whether it cut the path: a full buffer may have.
    if (static_cast<size_t>(length) < buffer.size()) return std::string(buffer.data(), length);
    buffer.resize(buffer.size() * 2);
  }
}
