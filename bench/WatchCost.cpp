// Figure (f): what kvstation watch costs a sample on a 255-record file: its
// wake-ups (voluntary context switches) and its system calls, counted by
// strace attached to the running watcher; beside them the plain way, a
// one-shot summary started for every sample.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "BenchSupport.h"
#include "StraceTrace.h"
#include "support/ToolPath.h"
#include "support/StationProcess.h"

namespace {

using namespace bench;
using namespace std::chrono;

constexpr double PeriodSeconds = 0.2;

bool Contains(const std::string& path, const char* text) {
  std::ifstream file(path);
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return content.find(text) != std::string::npos;
}

// The calls of pid over duration, by strace attached to it; empty when it
// could not attach.
std::optional<Calls> TraceFor(pid_t pid, const std::string& scratch, seconds duration) {
  const std::string trace = scratch + "/watch-trace", errors = scratch + "/watch-strace-errors";
  const pid_t strace = StartStrace({"-o", trace, "-p", std::to_string(pid)}, errors);
  const auto deadline = steady_clock::now() + seconds(10);
  while (!Contains(errors, "attached") && steady_clock::now() < deadline) std::this_thread::sleep_for(milliseconds(10));
  const bool attached = Contains(errors, "attached");
  if (attached) std::this_thread::sleep_for(duration);
  kill(strace, SIGINT);
  ExitCodeOf(strace);
  if (!attached) return std::nullopt;
  return ReadTrace(trace, "watch")["watch"];
}

std::string PerSample(const Calls& calls, int samples) {
  std::string listed;
  for (const auto& [name, count] : calls.byName) {
    listed += Format("%s%s %.1f", listed.empty() ? "" : ", ", name.c_str(), double(count) / samples);
  }
  return listed;
}

}  // namespace

int main() {
  const double seconds = BenchSeconds(10);
  std::printf("(f) kvstation watch, sampling a 255-record user file every %.1f s\n", PeriodSeconds);
  const ScratchDir scratch = BenchScratch();
  const std::string file = scratch.Root() + "/KVUSERS.DAT", db = scratch.Root() + "/history.db";
  WriteUserFile(file, Records(1001, MaxRecordCount, 40));

  const pid_t watcher = station::SpawnStation({"watch", file, "--db", db, "--every", Format("%.1f", PeriodSeconds)},
                                              STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  if (watcher < 0) {
    std::fprintf(stderr, "bench: cannot start kvstation watch\n");
    return 1;
  }
  std::this_thread::sleep_for(milliseconds(500));  // past the creation of the database
  const ProcessCost before = CostOf(watcher);
  const auto start = steady_clock::now();
  std::this_thread::sleep_for(duration<double>(seconds));
  const ProcessCost after = CostOf(watcher);
  const double samples = SecondsSince(start) / PeriodSeconds;
  PrintFigure("wake-ups a sample", Format("%.2f (%ld in %.1f s, %.0f samples)", (after.wakeups - before.wakeups) / samples,
                                          after.wakeups - before.wakeups, SecondsSince(start), samples),
              "a loop that looks for a stop every 0.1 s: 100 wake-ups a sample at the default 10 s",
              Format("CPU: %.3f ms a sample", 1000 * (after.runSeconds - before.runSeconds) / samples));

  if (ToolOnPath("strace").empty()) {
    std::printf("  system calls a sample: skipped, strace is not installed\n");
  } else if (const std::optional<Calls> calls = TraceFor(watcher, scratch.Root(), std::chrono::seconds(4))) {
    const int taken = std::max(calls->userFileOpens, 1);
    // The plain way: a one-shot listing started for every sample.
    const std::string trace = scratch.Root() + "/summary-trace";
    std::fflush(stdout);
    const int output = dup(STDOUT_FILENO);
    freopen("/dev/null", "w", stdout);  // its line is not a figure
    ExitCodeOf(StartStrace({"-f", "-o", trace, "--", station::StationProgram(), "summary", file, "--json"},
                           scratch.Root() + "/summary-errors"));
    std::fflush(stdout);
    dup2(output, STDOUT_FILENO);
    close(output);
    const Calls summary = ReadTrace(trace, "summary")["summary"];
    PrintFigure("system calls a sample",
                Format("%.1f; user file: %.1f opens, %.1f reads (%ld bytes) a sample, %d samples traced",
                       double(calls->Total()) / taken, double(calls->userFileOpens) / taken,
                       double(calls->userFileReads) / taken, calls->userFileBytes / taken, calls->userFileOpens),
                Format("kvstation summary --json started for each sample: %d calls, %d opens and %d reads of the "
                       "user file",
                       summary.Total(), summary.userFileOpens, summary.userFileReads),
                PerSample(*calls, taken));
  } else {
    std::printf("  (strace could not attach to the watcher: its system calls are skipped)\n");
  }
  kill(watcher, SIGTERM);
  return ExitCodeOf(watcher) == 0 ? 0 : 1;
}
