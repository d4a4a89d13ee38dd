// Figure (b): the system calls of each user-file operation on a 255-record
// file, counted by strace between the markers of SyscallPhases, beside the
// plain way that reads one record at a time; then the calls a second of the
// real kvusers while it waits on a terminal.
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
#include "SyscallPhases.h"

namespace {

using namespace bench;
using namespace std::chrono;

struct Operation {
  const char* phase;
  const char* label;
  int seats;  // above 1: the figure is also shown for one seat
};

constexpr Operation Operations[] = {
    {"findserial", "FindSerial, a hit at record 255 (and close)", 1},
    {"status", "Status re-read (one pass of the display)", 1},
    {"unlock", "Unlock of record 255 (list, search, write)", 1},
    {"add", "Add of a 255-seat pack to an empty file", MaxRecordCount},
};

std::string Summary(const Calls& calls, int seats) {
  std::string text = Format("%d calls, %d reads of the user file", calls.Total(), calls.userFileReads);
  if (seats > 1)
    text += Format(" (a seat: %.1f calls, %.1f reads)", double(calls.Total()) / seats,
                   double(calls.userFileReads) / seats);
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

int PrintOperations(const std::string& scratch) {
  const std::string trace = scratch + "/trace";
  const std::string directory = scratch + "/files";
  std::filesystem::create_directories(directory);
  if (const int status = RunTracedPhases(trace, directory); status != 0) {
    std::fprintf(stderr, "bench: the traced operations failed (status %d)\n", status);
    return 1;
  }
  std::map<std::string, Calls> phases = ReadTrace(trace);
  for (const Operation& operation : Operations) {
    const std::string plain = std::string(operation.phase) + "-plain";
    if (!phases.count(operation.phase) || !phases.count(plain)) {
      std::fprintf(stderr, "bench: the trace has no phase %s\n", operation.phase);
      return 1;
    }
    PrintFigure(operation.label, Summary(phases[operation.phase], operation.seats),
                "a read per record, " + Summary(phases[plain], operation.seats), phases[operation.phase].Listed());
  }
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
  if (StracePath().empty()) {
    std::printf("(b) System calls: skipped, strace is not installed\n");
    return 0;
  }
  std::printf("(b) System calls per operation on a 255-record user file, counted by strace -f\n"
              "    (goal: a Status re-read in open, lock calls, two reads and close; no read per record)\n");
  ScratchDirectory scratch;
  if (PrintOperations(scratch.path) != 0) return 1;
  return PrintWaiting(scratch.path);
}
