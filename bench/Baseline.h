// A figure printed beside its goal and the cost of the code as it was before
// the work on it (the baseline, measured on this machine on the date given).
#pragma once
#include <cstdio>
#include <string>

namespace bench {

inline void PrintAgainst(const std::string& label, const std::string& value, const std::string& goal,
                         const std::string& baseline) {
  std::printf("  %s: %s\n", label.c_str(), value.c_str());
  std::printf("    goal: %s\n", goal.c_str());
  std::printf("    baseline: %s\n", baseline.c_str());
  std::fflush(stdout);
}

}  // namespace bench
