// Figure (b): the system calls of each user-file operation on a 255-record
// file, counted by strace between the markers of SyscallPhases, beside its
// goal and the cost of the code before the open path was trimmed; then the
// calls a second of the real kvusers while it waits on a terminal. The files
// are made in the benchmarks' scratch directory, which the output names.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "BenchSupport.h"
#include "PtyBench.h"
#include "StraceTrace.h"
#include "support/ToolPath.h"
#include "SyscallPhases.h"

namespace {

using namespace bench;
using namespace std::chrono;

// What one operation cost, in the figures its goal speaks of.
struct Cost {
  int calls;
  int opens, reads;  // of the user file
  long bytesRead;    // from the user file
  int commits;       // fdatasync
};

Cost CostOf(const Calls& calls) {
  const auto commits = calls.byName.find("fdatasync");
  return {calls.Total(), calls.userFileOpens, calls.userFileReads, calls.userFileBytes,
          commits == calls.byName.end() ? 0 : commits->second};
}

struct Operation {
  const char* phase;
  const char* label;
  const char* goal;
  // The code of 2026-12-31 before the trimming and the coherent reads, run by
  // these same phases: in a scratch directory three levels below / on a
  // local disk, and on a GlusterFS mount made by the tests' volume script.
  Cost localBaseline, glusterBaseline;
  // The same, measured later that day just before the open lost its stat of
  // the path and its second fstat, and the sharing tests became one call
  // over their span.
  Cost localBefore, glusterBefore;
  int seats;  // above 1: the figures are also shown for one seat
};

constexpr Operation Operations[] = {
    {"exists", "Existence test of the user file (before each operation)", "one call", {9, 0, 0, 0, 0},
     {13, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, 1},
    {"findserial", "FindSerial, a hit at record 255 (and close)", "about 10 calls", {30, 1, 2, 5100, 0},
     {34, 1, 2, 5100, 0}, {13, 1, 1, 5104, 0}, {19, 1, 1, 5104, 0}, 1},
    {"status", "Status re-read (one pass of the display)", "7 calls or fewer", {27, 2, 2, 5100, 0},
     {31, 2, 2, 5100, 0}, {9, 1, 1, 5104, 0}, {11, 1, 1, 5104, 0}, 1},
    {"unlock", "Unlock of record 255 (list, search, write)", "two opens of about 10 calls each, a write, a commit",
     {63, 2, 4, 10200, 1}, {71, 2, 4, 10200, 1}, {28, 2, 4, 10224, 1}, {33, 2, 4, 15312, 1}, 1},
    {"add", "Add of a 255-seat pack to an empty file", "a seat: one open, one read, one commit, about 12 calls",
     {16092, 510, 1018, 1295400, 255}, {18134, 510, 1018, 1295400, 255}, {3842, 255, 255, 648716, 255},
     {4611, 255, 255, 648716, 255}, MaxRecordCount},
};

std::string Summary(const Cost& cost, int seats) {
  std::string text = Format("%d calls; user file: %d opens, %d reads (%ld bytes), %d commits", cost.calls, cost.opens,
                            cost.reads, cost.bytesRead, cost.commits);
  if (seats > 1)
    text += Format("; a seat: %.1f calls, %.1f opens, %.1f reads, %.1f commits", double(cost.calls) / seats,
                   double(cost.opens) / seats, double(cost.reads) / seats, double(cost.commits) / seats);
  return text;
}

// strace -f -o trace -- this program --phases directory
int RunTracedPhases(const std::string& trace, const std::string& directory) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return -1;
  self[length] = '\0';
  return ExitCodeOf(StartStrace({"-f", "-qq", "-s", "80", "-o", trace, "--", self, "--phases", directory}));
}

// The operations on user files in directory; trace is strace's output.
int PrintOperations(const std::string& directory, const std::string& trace, bool onGlusterfs) {
  std::printf("  files in %s:\n", directory.c_str());
  if (const int status = RunTracedPhases(trace, directory); status != 0) {
    std::fprintf(stderr, "bench: the traced operations in %s failed (status %d)\n", directory.c_str(), status);
    return 1;
  }
  std::map<std::string, Calls> phases = ReadTrace(trace);
  for (const Operation& operation : Operations) {
    if (!phases.count(operation.phase)) {
      std::fprintf(stderr, "bench: the trace has no phase %s\n", operation.phase);
      return 1;
    }
    const Calls& calls = phases[operation.phase];
    const char* where = onGlusterfs ? "GlusterFS mount" : "local disk";
    std::printf("    %s: %s\n        %s\n      goal: %s\n      before (%s): %s\n      baseline (%s): %s\n",
                operation.label, Summary(CostOf(calls), operation.seats).c_str(), calls.Listed().c_str(),
                operation.goal, where,
                Summary(onGlusterfs ? operation.glusterBefore : operation.localBefore, operation.seats).c_str(), where,
                Summary(onGlusterfs ? operation.glusterBaseline : operation.localBaseline, operation.seats).c_str());
  }
  std::fflush(stdout);
  return 0;
}

bool Contains(const std::string& path, const char* text) {
  std::ifstream file(path);
  const std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return content.find(text) != std::string::npos;
}

// What kvusers calls a second while it waits for `duration`, by strace
// attached to it: "N calls a second (name n, ...)", or "" when strace could
// not attach.
std::string CallsWhileWaiting(PtyTerminal& term, const std::string& scratch, milliseconds duration) {
  const std::string trace = scratch + "/wait-trace", errors = scratch + "/wait-errors";
  const pid_t strace = StartStrace({"-o", trace, "-p", std::to_string(term.Pid())}, errors);
  const auto deadline = steady_clock::now() + seconds(10);
  while (!Contains(errors, "attached") && steady_clock::now() < deadline) Drain(term, milliseconds(10));
  const bool attached = Contains(errors, "attached");
  const auto start = steady_clock::now();
  if (attached) Drain(term, duration);
  const double elapsed = SecondsSince(start);
  kill(strace, SIGINT);
  ExitCodeOf(strace);
  if (!attached) return "";

  const Calls calls = ReadTrace(trace, "waiting")["waiting"];
  std::string text = Format("%.1f calls a second", calls.Total() / elapsed);
  std::string listed;
  for (const auto& [name, count] : calls.byName) listed += Format("%s%s %.1f", listed.empty() ? "" : ", ", name.c_str(), count / elapsed);
  return listed.empty() ? text : text + " (" + listed + ")";
}

int PrintWaiting(const std::string& scratch) {
  Installation install(scratch + "/install");
  WriteUserFile(install.userFile, Records(1001, MaxRecordCount, 40));
  PtyTerminal term(KvusersOptions(install.program, false));
  if (auto shown = term.WaitForText(1, 2, "Add"); !shown) Fail("the main screen did not appear", shown);
  Drain(term, milliseconds(300));
  const std::string menu = CallsWhileWaiting(term, scratch, seconds(3));
  term.Send("s");
  if (auto shown = term.WaitForText(2, 31, "Total Users: 255"); !shown) Fail("the Status display did not appear", shown);
  Drain(term, milliseconds(300));
  const std::string status = CallsWhileWaiting(term, scratch, seconds(6));
  if (menu.empty() || status.empty()) {
    std::printf("  (strace could not attach to the running kvusers: the calls while waiting are skipped)\n");
    return 0;
  }
  PrintFigure("kvusers waiting in the Status display, 6 s", status, "kvusers waiting at the menu, 3 s: " + menu);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--phases") == 0) return RunPhases(argv[2]);
  if (ToolOnPath("strace").empty()) {
    std::printf("(b) System calls: skipped, strace is not installed\n");
    return 0;
  }
  // --glusterfs: KV_BENCH_DIR is on a GlusterFS mount; its baseline is shown.
  const bool onGlusterfs = argc == 2 && std::strcmp(argv[1], "--glusterfs") == 0;
  std::printf("(b) System calls per operation on a 255-record user file, counted by strace -f\n");
  const ScratchDir scratch = BenchScratch();
  const std::string files = scratch.Root() + "/files";
  std::filesystem::create_directories(files);
  if (PrintOperations(files, scratch.Root() + "/trace", onGlusterfs) != 0) return 1;
  return PrintWaiting(scratch.Root());
}
