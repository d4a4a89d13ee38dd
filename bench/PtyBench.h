// Helpers for running the real kvusers on a pseudo-terminal in a benchmark.
#pragma once
#include <chrono>
#include <cstddef>
#include <string>

#include "support/PtyTerminal.h"

namespace bench {

// Options for kvusers at path on an 80x25 xterm; marker: the program writes
// the flush marker after each flush (and the screen is judged only there).
PtyOptions KvusersOptions(const std::string& path, bool marker);

// Reads (and shows the emulator) whatever the program writes for this long.
void Drain(PtyTerminal& term, std::chrono::milliseconds duration);

// What the program wrote from offset on: bytes without the flush markers,
// and the markers (flushes).
struct Written {
  size_t bytes = 0;
  int flushes = 0;
};
Written WrittenSince(const PtyTerminal& term, size_t offset);

// Prints what failed (the result holds the screen) and ends the benchmark with status 1.
[[noreturn]] void Fail(const std::string& what, const testing::AssertionResult& result);

}  // namespace bench
