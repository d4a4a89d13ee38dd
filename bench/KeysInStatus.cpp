// Figure (e): how kvusers answers keys in the Status display. A 10 KB paste
// (plain, and bracketed as a terminal in bracketed paste mode sends it)
// followed at once by Esc: the bells it rang and the time until the main
// screen was back. Then Esc pressed 20 times at moments spread over the
// display's three-second re-read: the time from each Esc to the main screen.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Baseline.h"
#include "BenchSupport.h"
#include "PtyBench.h"

namespace {

using namespace bench;
using namespace std::chrono;

constexpr int EscTries = 20;
constexpr milliseconds Settle{500};        // for a late bell to arrive
constexpr milliseconds GiveUp{60000};      // a display that never leaves
constexpr milliseconds TryOffset{150};     // between the moments of successive tries

// The code before Status answered keys at once and a paste could be dropped
// whole, measured 2026-12-31.
constexpr const char* PlainPasteBaseline = "10242 bells, main screen not back after 60 s, 2026-12-31";
constexpr const char* BracketedPasteBaseline = "10242 bells, main screen not back after 60 s, 2026-12-31";
constexpr const char* EscBaseline = "worst 950.2 ms, median 497.4 ms, 2026-12-31";

// What would start Add, Delete, Unlock and Exit at the menu, 10 KB of it.
std::string Paste() {
  std::string paste;
  while (paste.size() < 10240) paste += "adue k\r";
  return paste;
}

void ShowMainScreen(PtyTerminal& term) {
  if (auto shown = term.WaitForText(1, 2, "Add"); !shown) Fail("the main screen did not appear", shown);
}

void ShowStatus(PtyTerminal& term) {
  term.Send("s");
  if (auto shown = term.WaitForText(2, 31, "Total Users: 255"); !shown) Fail("the Status display did not appear", shown);
}

// Seconds from now until the main screen is back; -1 if it is not back by GiveUp.
double UntilMainScreen(PtyTerminal& term, steady_clock::time_point since) {
  if (!term.WaitForText(1, 2, "Add", GiveUp)) return -1;
  return SecondsSince(since);
}

// On a kvusers of its own: one that never leaves the display ends with it.
std::string PasteFigure(const std::string& program, bool bracketed) {
  PtyTerminal term(KvusersOptions(program, true));
  ShowMainScreen(term);
  ShowStatus(term);
  Drain(term, Settle);
  const int bells = term.Bells();
  const std::string paste = Paste();
  const auto start = steady_clock::now();
  term.Send(bracketed ? ptykeys::Bracketed(paste) : paste);
  term.Send(ptykeys::Esc);
  const double back = UntilMainScreen(term, start);
  Drain(term, Settle);
  const int rang = term.Bells() - bells;
  std::string figure = Format("%d bell%s, ", rang, rang == 1 ? "" : "s");
  if (back < 0) return figure + Format("main screen not back after %.0f s", GiveUp.count() / 1000.0);
  return figure + Format("main screen back %.3f s after the paste began", back);
}

}  // namespace

int main() {
  const ScratchDir scratch = BenchScratch();
  Installation install(scratch.Root());
  WriteUserFile(install.userFile, Records(1001, MaxRecordCount, 40));

  std::printf("(e) Keys in the Status display (255 records)\n");
  PrintAgainst("a 10 KB paste, then Esc", PasteFigure(install.program, false),
               "a bell for each key the display reads, one for each burst dropped; back at once", PlainPasteBaseline);
  PrintAgainst("a 10 KB bracketed paste, then Esc", PasteFigure(install.program, true), "1 bell; back at once",
               BracketedPasteBaseline);

  PtyTerminal term(KvusersOptions(install.program, true));
  ShowMainScreen(term);
  std::vector<double> latencies;
  for (int i = 0; i < EscTries; ++i) {
    ShowStatus(term);
    Drain(term, TryOffset * i % 3000);
    const auto pressed = steady_clock::now();
    term.Send(ptykeys::Esc);
    const double latency = UntilMainScreen(term, pressed);
    if (latency < 0) Fail("Esc did not leave the Status display", testing::AssertionFailure() << term.Dump());
    latencies.push_back(latency);
  }
  std::sort(latencies.begin(), latencies.end());
  PrintAgainst(Format("Esc to the main screen, %d tries over the re-read's three seconds", EscTries),
               Format("worst %.1f ms, median %.1f ms", latencies.back() * 1000, latencies[EscTries / 2] * 1000),
               "worst under 100 ms", EscBaseline);
  return 0;
}
