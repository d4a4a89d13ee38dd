// What the fuzz targets share: a failed expectation that stops the run with
// the input saved (libFuzzer treats the abort as a crash), and a scratch
// directory of real files that lives as long as the process.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "support/ScratchDir.h"

#define FUZZ_CHECK(condition)                                                                  \
  do {                                                                                         \
    if (!(condition)) fuzz_support::Fail(__FILE__, __LINE__, #condition);                      \
  } while (0)

namespace fuzz_support {

[[noreturn]] inline void Fail(const char* file, int line, const char* condition) {
  std::fprintf(stderr, "%s:%d: expectation failed: %s\n", file, line, condition);
  std::abort();
}

// A scratch directory that lives as long as the process: it goes, with the
// drives mapped through it, when the process exits normally. Held on the
// heap so that it outlives the exit-time removal.
inline ScratchDir& Scratch() {
  static ScratchDir* const scratch = [] {
    auto* made = new ScratchDir("kvfuzz");
    std::atexit([] { delete &Scratch(); });
    return made;
  }();
  return *scratch;
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(bytes.data(), std::streamsize(bytes.size()));
  if (!file) Fail(__FILE__, __LINE__, "writing a scratch file");
}

}  // namespace fuzz_support
