// Figure (a): the processor time and wake-ups of kvusers while it waits, at
// the menu and in the Status display, and its peak resident memory.
// Usage: bench_idle_cpu [--seconds N]   (each wait; else BENCH_SECONDS, else 60)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "Baseline.h"
#include "BenchSupport.h"
#include "PtyBench.h"

namespace {

using namespace bench;
using namespace std::chrono;

// The code before the Status display slept from re-read to re-read (it woke
// at every second), 30 s each, measured 2026-12-31.
constexpr const char* MenuBaseline = "0.000% of one core, 0.0 wake-ups/s, 2026-12-31";
constexpr const char* StatusBaseline =
    "0.011% of one core (3.3 ms on a processor in 30 s), 1.0 wake-ups/s, 2026-12-31";
constexpr const char* RssBaseline = "3.9 MB, 2026-12-31";

// Seconds on a processor per second of waiting, as a percentage of one core.
double Percent(double busy, double elapsed) { return elapsed > 0 ? 100 * busy / elapsed : 0; }

// Waits as kvusers runs for `seconds` and prints what it cost.
void MeasureWait(PtyTerminal& term, const char* where, double seconds, const char* goal, const char* baseline) {
  const ProcessCost before = CostOf(term.Pid());
  const size_t written = term.Output().size();
  const auto start = steady_clock::now();
  Drain(term, milliseconds(long(seconds * 1000)));
  const double elapsed = SecondsSince(start);
  const ProcessCost after = CostOf(term.Pid());

  // Time on a processor (schedstat) where the kernel gives it: finer than
  // the clock ticks that user + system time is counted in.
  const double cpu = after.cpuSeconds - before.cpuSeconds;
  const bool fine = before.runSeconds >= 0;
  const double busy = fine ? after.runSeconds - before.runSeconds : cpu;
  std::string value = Format("%.3f%% of one core (%.1f ms on a processor", Percent(busy, elapsed), busy * 1000);
  if (fine) value += Format(", %.0f ms user+sys", cpu * 1000);
  value += Format("), %.2f wake-ups/s, %zu bytes out", double(after.wakeups - before.wakeups) / elapsed,
                  WrittenSince(term, written).bytes);
  PrintAgainst(Format("%s, %.0f s", where, elapsed), value, goal, baseline);
}

// The most memory the process has held resident so far (VmHWM), in kB.
long PeakResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return -1;
}

double Seconds(int argc, char** argv) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--seconds") == 0 && std::atof(argv[i + 1]) > 0) return std::atof(argv[i + 1]);
  return BenchSeconds(60);
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = Seconds(argc, argv);
  const ScratchDir scratch = BenchScratch();
  Installation install(scratch.Root());
  WriteUserFile(install.userFile, Records(1001, MaxRecordCount, 40));

  std::printf("(a) CPU time and wake-ups of kvusers while it waits\n");
  // Without the flush marker: the program as a user runs it.
  PtyTerminal term(KvusersOptions(install.program, false));
  if (auto shown = term.WaitForText(1, 2, "Add"); !shown) Fail("the main screen did not appear", shown);
  Drain(term, milliseconds(500));
  MeasureWait(term, "at the menu", seconds, "no wake-ups while nothing happens", MenuBaseline);

  term.Send("s");
  if (auto shown = term.WaitForText(2, 31, "Total Users: 255"); !shown) Fail("the Status display did not appear", shown);
  Drain(term, milliseconds(500));
  MeasureWait(term, "in the Status display (255 records, re-read every 3 s)", seconds,
              "0.33 wake-ups a second (one a re-read), under 0.02% of one core", StatusBaseline);

  const long peak = PeakResidentKb(term.Pid());
  PrintAgainst("peak resident memory of kvusers (VmHWM), after both waits",
               peak < 0 ? std::string("not reported") : Format("%.1f MB", double(peak) / 1024), "kept in view",
               RssBaseline);
  return 0;
}
