// Figure (c): the bytes kvusers sends to the terminal, and the write() calls
// they take, for one menu move and for one Status refresh that shows one
// changed seat, then for whole screens. Flush markers are not counted. The
// calls are counted by running kvusers under strace (when it is installed)
// and taking the writes to standard output in each step's time.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "Baseline.h"
#include "BenchSupport.h"
#include "PtyBench.h"
#include "StraceTrace.h"
#include "support/ToolPath.h"
#include "platform/terminal/FlushMarker.h"
#include "support/StationProcess.h"

namespace {

using namespace bench;
using namespace std::chrono;

constexpr milliseconds Settle{500};  // for every flush that follows a change to arrive

// The code before each flush went out in one write, measured 2026-12-31.
constexpr const char* MoveBaseline = "92 bytes in 3 writes, 2026-12-31";
constexpr const char* RefreshBaseline = "49 bytes in 2 writes, 2026-12-31";
constexpr const char* FirstScreenBaseline = "2336 bytes in 47 writes, 2026-12-31";
constexpr const char* MenuRedrawBaseline = "2268 bytes in 46 writes, 2026-12-31";
constexpr const char* StatusScreenBaseline = "2948 bytes in 53 writes, 2026-12-31";
constexpr const char* StatusRedrawBaseline = "3808 bytes in 31 writes, 2026-12-31";

double RealNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// kvusers, traced when strace is there; signals go to kvusers itself.
struct Traced {
  Traced(const std::string& program, const std::string& strace, const std::string& trace)
      : term(Options(program, strace, trace)) {
    if (strace.empty()) return;
    // The traced program is strace's child once it runs the program (strace
    // forks children of its own to test the kernel first).
    const std::string name = program.substr(program.rfind('/') + 1).substr(0, 15);
    for (int tries = 0; tries < 1000 && program_ <= 0; ++tries) {
      const std::string task = "/proc/" + std::to_string(term.Pid()) + "/task/" + std::to_string(term.Pid());
      std::ifstream children(task + "/children");
      pid_t child = -1;
      std::string comm;
      if (children >> child) std::ifstream("/proc/" + std::to_string(child) + "/comm") >> comm;
      if (comm == name)
        program_ = child;
      else
        usleep(1000);
    }
  }
  static PtyOptions Options(const std::string& program, const std::string& strace, const std::string& trace) {
    PtyOptions options = KvusersOptions(program, true);
    if (!strace.empty())
      options.args = {strace, "-qq", "-ttt", "-e", "trace=write", "-e", "signal=none", "-o", trace, "--", program};
    return options;
  }
  pid_t Program() const { return program_ > 0 ? program_ : term.Pid(); }

  PtyTerminal term;
  pid_t program_ = -1;
};

// One write to standard output in the trace: when, and whether it carried
// screen bytes (not only a flush marker, nor the cursor query).
struct Write {
  double at;
  bool screen;
};

std::vector<Write> ReadWrites(const std::string& trace) {
  std::vector<Write> writes;
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    double at = 0;
    std::string call;
    if (!(fields >> at >> call) || call.rfind("write(1,", 0) != 0) continue;
    const size_t equals = line.rfind("= ");
    const long length = equals == std::string::npos ? -1 : std::atol(line.c_str() + equals + 2);
    const bool marker = line.find("kv-flush") != std::string::npos && length == long(FlushMarker.size());
    const bool query = line.find("\\33[6n\"") != std::string::npos && length == 4;
    writes.push_back({at, !marker && !query});
  }
  return writes;
}

// A step: from when it began to when its flushes had all arrived.
struct Step {
  double from = 0, to = 0;
  Written written;
};

std::string Figure(const Step& step, const std::vector<Write>& writes, bool counted) {
  std::string text = Format("%zu bytes", step.written.bytes);
  if (!counted) return text + " (write() calls not counted: strace is not installed)";
  int calls = 0;
  for (const Write& write : writes) calls += write.screen && write.at >= step.from && write.at <= step.to;
  return text + Format(" in %d write%s", calls, calls == 1 ? "" : "s");
}

void Expect(const testing::AssertionResult& result, const char* what) {
  if (!result) Fail(what, result);
}

// The bytes of a full redraw of the screen shown now: a continued program
// repaints everything, as after Ctrl-Z and fg.
Step FullRedraw(Traced& traced) {
  Step step;
  step.from = RealNow();
  const size_t before = traced.term.Output().size();
  kill(traced.Program(), SIGCONT);
  Expect(traced.term.WaitForFlush(), "no flush after SIGCONT");
  Drain(traced.term, Settle);
  step.written = WrittenSince(traced.term, before);
  step.to = RealNow();
  return step;
}

}  // namespace

int main() {
  const ScratchDir scratch = BenchScratch();
  Installation install(scratch.Root());
  WriteUserFile(install.userFile, Records(1001, MaxRecordCount, 10));
  // Serial number 1020 is page entry 19: the right-hand column, row 6.
  constexpr const char* ChangedSerial = "1020";
  constexpr int ChangedRow = 6, ChangedColumn = 57;
  const std::string strace = ToolOnPath("strace");
  const std::string trace = scratch.Root() + "/trace";

  std::printf("(c) Bytes and write() calls sent to the terminal\n");
  Step first, move, menuRedraw, status, refresh, statusRedraw;
  {
    first.from = RealNow();
    Traced traced(install.program, strace, trace);
    PtyTerminal& term = traced.term;
    Expect(term.WaitForText(1, 2, "Add"), "the main screen did not appear");
    Drain(term, Settle);
    first.written = WrittenSince(term, 0);
    first.to = RealNow();

    move.from = RealNow();
    size_t before = term.Output().size();
    term.Send(ptykeys::Right);
    Expect(term.WaitForText(2, 2, "Remove K&V user"), "Right did not move to Delete");
    Drain(term, Settle);
    move.written = WrittenSince(term, before);
    move.to = RealNow();
    menuRedraw = FullRedraw(traced);

    status.from = RealNow();
    before = term.Output().size();
    term.Send("s");
    Expect(term.WaitForText(2, 31, "Total Users: 255"), "the Status display did not appear");
    Drain(term, Settle);
    status.written = WrittenSince(term, before);
    status.to = RealNow();

    refresh.from = RealNow();
    before = term.Output().size();
    const station::StationRun claim = station::RunStation({"claim", install.userFile, "BENCH", ChangedSerial});
    if (claim.status != 0) {
      std::fprintf(stderr, "bench: kvstation claim failed: %s", claim.err.c_str());
      return 1;
    }
    Expect(term.WaitForText(ChangedRow, ChangedColumn, "BENCH"), "the claimed seat did not show");
    Drain(term, Settle);
    refresh.written = WrittenSince(term, before);
    refresh.to = RealNow();
    statusRedraw = FullRedraw(traced);

    kill(traced.Program(), SIGTERM);  // strace ends with it and has written the whole trace
    int exitStatus = 0;
    (void)term.WaitForExit(&exitStatus);
  }
  const bool counted = !strace.empty();
  const std::vector<Write> writes = counted ? ReadWrites(trace) : std::vector<Write>();
  PrintAgainst("one menu move (Right, Add to Delete)", Figure(move, writes, counted), "1 write, under 100 bytes",
               MoveBaseline);
  PrintAgainst("one Status refresh with one changed seat", Figure(refresh, writes, counted), "1 write",
               RefreshBaseline);
  PrintAgainst("the first screen with the terminal's set-up", Figure(first, writes, counted), "1 write",
               FirstScreenBaseline);
  PrintAgainst("a full redraw of the main screen (SIGCONT, as after Ctrl-Z and fg)",
               Figure(menuRedraw, writes, counted), "1 write", MenuRedrawBaseline);
  PrintAgainst("the Status display's first screen (two flushes: frame, then the file's page)",
               Figure(status, writes, counted), "2 writes", StatusScreenBaseline);
  PrintAgainst("a full redraw of the Status display", Figure(statusRedraw, writes, counted), "1 write",
               StatusRedrawBaseline);
  return 0;
}
