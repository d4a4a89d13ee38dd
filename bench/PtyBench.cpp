/*
 * Sets up kvusers for a pseudo-terminal, with or without flush markers, and reads, counts and
 * reports what comes of it.
 */
#include "PtyBench.h"

#include <cstdio>
#include <cstdlib>

#include "platform/terminal/FlushMarker.h"

namespace bench {

PtyOptions KvusersOptions(const std::string& path, bool marker) {
  PtyOptions options;
  options.args = {path};
  // Without the variable kvusers writes no markers, so waiting for them has to be switched off as
  // well.
  if (!marker) {
    options.env.erase(std::string(FlushMarkerVariable));
    options.unsetEnv = {std::string(FlushMarkerVariable)};
    options.waitForMarkers = false;
  }
  return options;
}

void Drain(PtyTerminal& term, std::chrono::milliseconds duration) {
  // A condition that never holds: the wait reads until its deadline.
  (void)term.WaitFor("the end of the drain", [] { return false; }, duration);
}

Written WrittenSince(const PtyTerminal& term, size_t offset) {
  const std::string& output = term.Output();
  Written written;
  written.bytes = output.size() > offset ? output.size() - offset : 0;
  // Each marker found counts as one flush and takes its length off the bytes: 500 bytes holding
  // two markers become 500 less both lengths.
  for (size_t at = output.find(FlushMarker, offset); at != std::string::npos;
       at = output.find(FlushMarker, at + FlushMarker.size())) {
    ++written.flushes;
    written.bytes -= FlushMarker.size();
  }
  return written;
}

void Fail(const std::string& what, const testing::AssertionResult& result) {
  std::fprintf(stderr, "bench: %s\n%s\n", what.c_str(), result.message());
  std::exit(1);
}

}  // namespace bench
