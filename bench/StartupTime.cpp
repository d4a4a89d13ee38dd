// Figure (d): the time from starting kvusers on a pseudo-terminal (fork and
// exec) to the flush that completes its main screen, median of several runs,
// beside the time the same program takes to start and end when it only
// prints its version.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BenchSupport.h"
#include "PtyBench.h"

namespace {

using namespace bench;
using namespace std::chrono;

constexpr int Runs = 9;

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

double TimeToMainScreen(const std::string& program) {
  const auto start = steady_clock::now();
  PtyTerminal term(KvusersOptions(program, true));
  if (auto shown = term.WaitForText(1, 2, "Add"); !shown) Fail("the main screen did not appear", shown);
  return SecondsSince(start);
}

double TimeToVersion(const std::string& program) {
  const auto start = steady_clock::now();
  PtyOptions options = KvusersOptions(program, false);
  options.args.push_back("--version");
  PtyTerminal term(options);
  int status = 0;
  if (auto ended = term.WaitForExit(&status); !ended) Fail("kvusers --version did not end", ended);
  return SecondsSince(start);
}

}  // namespace

int main() {
  ScratchDirectory scratch;
  Installation install(scratch.path);
  WriteUserFile(install.userFile, Records(1001, MaxRecordCount, 40));

  std::printf("(d) Time from start to the first full screen\n");
  std::vector<double> screen, version;
  for (int run = 0; run < Runs; ++run) {
    screen.push_back(TimeToMainScreen(install.program));
    version.push_back(TimeToVersion(install.program));
  }
  PrintFigure("fork and exec to the main screen's first flush", Milliseconds(SpreadOf(screen)),
              "kvusers --version, fork and exec to its end, " + Milliseconds(SpreadOf(version)));
  return 0;
}
