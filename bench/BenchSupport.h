// What the benchmarks share: a scratch directory, user control files built
// from records, an installation of the real kvusers, the cost counters of a
// running process, and the printing of one figure beside its plain way.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/ScratchDir.h"
#include "userfile/UserFile.h"

namespace bench {

// A scratch directory under KV_BENCH_DIR, such as a network mount, or else
// under the temporary directory.
ScratchDir BenchScratch();

// n records with serial numbers first, first + 1, ...; the first inUse of
// them carry the user IDs USER001, USER002, ...
std::vector<UserRecord> Records(int32_t first, int n, int inUse);
// A head counting the records, then the records.
void WriteUserFile(const std::string& path, const std::vector<UserRecord>& records);

// The program directory of an installation: a copy of the built kvusers with
// KVUSERS.DAT beside it (no link file: the file is found in the program's
// own directory).
struct Installation {
  explicit Installation(const std::string& root);
  std::string program;   // the copy of kvusers
  std::string userFile;  // KVUSERS.DAT beside it
};

std::string BuiltProgram(const char* name);  // KV_BUILD_DIR/name

// What the kernel has counted for a process so far.
struct ProcessCost {
  double cpuSeconds = 0;   // user + system time from /proc/<pid>/stat
  double runSeconds = -1;  // time on a processor from /proc/<pid>/schedstat, -1 if not there
  long wakeups = 0;        // voluntary context switches: each time it slept and woke
};
ProcessCost CostOf(pid_t pid);

double SecondsSince(std::chrono::steady_clock::time_point start);
// BENCH_SECONDS from the environment, else fallback.
double BenchSeconds(double fallback);

// "  label: value", the detail (if any) below it, then "    plain way: plain".
void PrintFigure(const std::string& label, const std::string& value, const std::string& plain,
                 const std::string& detail = "");
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace bench
