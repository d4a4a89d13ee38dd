// Figure (d): the time from starting kvusers on a pseudo-terminal (fork and
// exec) to the flush that completes its main screen, median of several runs,
// with a terminal that answers the cursor-position query and with one that
// never does.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "Baseline.h"
#include "BenchSupport.h"
#include "PtyBench.h"

namespace {

using namespace bench;
using namespace std::chrono;

constexpr int Runs = 9;

// Medians of the code before the first screen stopped waiting for the
// answer, measured 2026-12-31.
constexpr const char* AnsweringBaseline = "median 5.1 ms (4.6 to 5.4 ms), 2026-12-31";
constexpr const char* SilentBaseline =
    "median 206.0 ms (204.9 to 206.4 ms): it waited 200 ms for the answer, 2026-12-31";

struct Spread {
  double median, least, most;
};

Spread SpreadOf(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times.front(), times.back()};
}

std::string Milliseconds(const Spread& spread) {
  return Format("median %.1f ms (%.1f to %.1f ms, %d runs)", spread.median * 1000, spread.least * 1000,
                spread.most * 1000, Runs);
}

double TimeToMainScreen(const std::string& program, bool answers) {
  PtyOptions options = KvusersOptions(program, true);
  options.answers = answers;
  const auto start = steady_clock::now();
  PtyTerminal term(options);
  if (auto shown = term.WaitForText(1, 2, "Add"); !shown) Fail("the main screen did not appear", shown);
  return SecondsSince(start);
}

}  // namespace

int main() {
  const ScratchDir scratch = BenchScratch();
  Installation install(scratch.Root());
  WriteUserFile(install.userFile, Records(1001, MaxRecordCount, 40));

  std::printf("(d) Time from start (fork and exec) to the main screen's first flush\n");
  for (bool answers : {true, false}) {
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) times.push_back(TimeToMainScreen(install.program, answers));
    PrintAgainst(answers ? "a terminal that answers the cursor query" : "a terminal that never answers it",
                 Milliseconds(SpreadOf(times)), "under 20 ms", answers ? AnsweringBaseline : SilentBaseline);
  }
  return 0;
}
