// Figure (a): the processor time kvusers uses while it waits, at the menu and
// in the Status display, beside a wait that spins on the clock.
#include <poll.h>
#include <time.h>

#include <algorithm>
#include <cstdio>

#include "BenchSupport.h"
#include "PtyBench.h"

namespace {

using namespace bench;
using namespace std::chrono;

// Seconds on a processor per second of waiting, as a percentage of one core.
double Percent(double busy, double elapsed) { return elapsed > 0 ? 100 * busy / elapsed : 0; }

// Waits as kvusers runs for `seconds` and prints what it cost.
void MeasureWait(PtyTerminal& term, const char* where, double seconds, const std::string& plain) {
  const ProcessCost before = CostOf(term.Pid());
  const size_t written = term.Output().size();
  const auto start = steady_clock::now();
  Drain(term, milliseconds(long(seconds * 1000)));
  const double elapsed = SecondsSince(start);
  const ProcessCost after = CostOf(term.Pid());

  const double cpu = after.cpuSeconds - before.cpuSeconds;
  std::string value = Format("%.3f%% (%.0f ms user+sys", Percent(cpu, elapsed), cpu * 1000);
  if (before.runSeconds >= 0)
    value += Format("; %.1f ms on a processor, %.3f%%", (after.runSeconds - before.runSeconds) * 1000,
                    Percent(after.runSeconds - before.runSeconds, elapsed));
  value += Format("; %.1f wake-ups/s; %zu bytes out)", double(after.wakeups - before.wakeups) / elapsed,
                  WrittenSince(term, written).bytes);
  PrintFigure(Format("%s, %.0f s", where, elapsed), value, plain);
}

double ThreadCpuSeconds() {
  timespec used{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
  return double(used.tv_sec) + double(used.tv_nsec) / 1e9;
}

// The processor time of wait(deadline) in this thread over `seconds`, as a
// percentage of one core.
template <typename Wait>
double WaitPercent(double seconds, Wait wait) {
  const double before = ThreadCpuSeconds();
  const auto start = steady_clock::now();
  const auto deadline = start + duration_cast<steady_clock::duration>(duration<double>(seconds));
  while (steady_clock::now() < deadline) wait(deadline);
  return Percent(ThreadCpuSeconds() - before, SecondsSince(start));
}

// The plain way to wait: read the clock until the time is up, never giving
// the processor away.
double SpinningWaitPercent() {
  return WaitPercent(1, [](steady_clock::time_point) {});
}

// What waking at every tick of the PC clock (18.2 a second) costs this
// machine when a wake-up does nothing at all.
double TickWakeupsPercent() {
  return WaitPercent(3, [](steady_clock::time_point deadline) {
    const auto tick = milliseconds(55);
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
    poll(nullptr, 0, int(std::min(tick, left).count()) + 1);
  });
}

}  // namespace

int main() {
  const double seconds = BenchSeconds(30);
  ScratchDirectory scratch;
  Installation install(scratch.path);
  WriteUserFile(install.userFile, Records(1001, MaxRecordCount, 40));

  std::printf("(a) CPU time of kvusers while it waits (goal: under 0.1%% of one core)\n");
  const std::string plain = Format("a wait that spins on the clock, 1 s: %.1f%% of one core", SpinningWaitPercent());
  const double tickFloor = TickWakeupsPercent();

  // Without the flush marker: the program as a user runs it.
  PtyTerminal term(KvusersOptions(install.program, false));
  if (auto shown = term.WaitForText(1, 2, "Add"); !shown) Fail("the main screen did not appear", shown);
  Drain(term, milliseconds(500));
  MeasureWait(term, "at the menu", seconds, plain);

  term.Send("s");
  if (auto shown = term.WaitForText(2, 31, "Total Users: 255"); !shown) Fail("the Status display did not appear", shown);
  Drain(term, milliseconds(500));
  MeasureWait(term, "in the Status display (255 records, re-read every 3 s)", seconds, plain);
  std::printf("    this machine's floor: a process that only wakes at every clock tick (18.2 a second): %.3f%%\n", tickFloor);
  return 0;
}
