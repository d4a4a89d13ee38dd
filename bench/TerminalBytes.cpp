// Figure (c): the bytes kvusers sends to the terminal for one menu move and
// for one Status refresh that shows one changed seat, beside a full redraw
// of the same screen. Flush markers are not counted.
#include <csignal>
#include <cstdio>

#include "BenchSupport.h"
#include "PtyBench.h"
#include "support/StationProcess.h"

namespace {

using namespace bench;
using namespace std::chrono;

constexpr milliseconds Settle{500};  // for every flush that follows a change to arrive

std::string Bytes(const Written& written) {
  return Format("%zu bytes in %d flush%s", written.bytes, written.flushes, written.flushes == 1 ? "" : "es");
}

// The bytes of a full redraw of the screen shown now: a continued program
// repaints everything, as after Ctrl-Z and fg.
Written FullRedraw(PtyTerminal& term) {
  const size_t before = term.Output().size();
  term.Signal(SIGCONT);
  if (auto flushed = term.WaitForFlush(); !flushed) Fail("no flush after SIGCONT", flushed);
  Drain(term, Settle);
  return WrittenSince(term, before);
}

void Expect(const testing::AssertionResult& result, const char* what) {
  if (!result) Fail(what, result);
}

}  // namespace

int main() {
  ScratchDirectory scratch;
  Installation install(scratch.path);
  WriteUserFile(install.userFile, Records(1001, MaxRecordCount, 10));
  // Serial number 1020 is page entry 19: the right-hand column, row 6.
  constexpr const char* ChangedSerial = "1020";
  constexpr int ChangedRow = 6, ChangedColumn = 57;

  std::printf("(c) Bytes sent to the terminal (goal: under 100 bytes for a menu move)\n");
  PtyTerminal term(KvusersOptions(install.program, true));
  Expect(term.WaitForText(1, 2, "Add"), "the main screen did not appear");
  Drain(term, Settle);
  const Written firstScreen = WrittenSince(term, 0);

  size_t before = term.Output().size();
  term.Send(ptykeys::Right);
  Expect(term.WaitForText(2, 2, "Remove K&V user"), "Right did not move to Delete");
  Drain(term, Settle);
  const Written move = WrittenSince(term, before);
  const Written menuRedraw = FullRedraw(term);
  PrintFigure("one menu move (Right, Add to Delete)", Bytes(move),
              "a full redraw of the main screen, " + Bytes(menuRedraw) + "; the first screen with the terminal's set-up, " +
                  Bytes(firstScreen));

  term.Send("s");
  Expect(term.WaitForText(2, 31, "Total Users: 255"), "the Status display did not appear");
  Drain(term, Settle);
  before = term.Output().size();
  const station::StationRun claim = station::RunStation({"claim", install.userFile, "BENCH", ChangedSerial});
  if (claim.status != 0) {
    std::fprintf(stderr, "bench: kvstation claim failed: %s", claim.err.c_str());
    return 1;
  }
  Expect(term.WaitForText(ChangedRow, ChangedColumn, "BENCH"), "the claimed seat did not show");
  Drain(term, Settle);
  const Written refresh = WrittenSince(term, before);
  const Written statusRedraw = FullRedraw(term);
  PrintFigure("one Status refresh with one changed seat", Bytes(refresh),
              "a full redraw of the Status display, " + Bytes(statusRedraw));
  return 0;
}
