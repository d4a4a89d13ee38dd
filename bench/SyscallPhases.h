// The operations whose system calls figure (b) counts, each run between two
// markers that the trace shows: a write to handle -1 of "kvbench begin NAME"
// or "kvbench end NAME", which fails at once and does nothing else.
#pragma once
#include <string>
#include <string_view>

namespace bench {

constexpr std::string_view PhaseBegin = "kvbench begin ";
constexpr std::string_view PhaseEnd = "kvbench end ";

// Each operation on files it makes in directory. Returns 0, or 1 after
// printing what went wrong.
int RunPhases(const std::string& directory);

}  // namespace bench
