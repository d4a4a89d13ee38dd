// The terminal backend in a real pseudo-terminal, read back through a
// terminal emulator, with the fixture program of tests/fixtures.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/PtyTerminal.h"
#include "support/ScratchDir.h"
#include "support/ToolPath.h"

namespace {

const std::string Fixture = KV_BUILD_DIR "/fixtures/terminal_fixture";

std::string Repeat(const std::string& text, int times) {
  std::string result;
  for (int i = 0; i < times; ++i) result += text;
  return result;
}

const std::string FrameTop = "  ┌" + Repeat("─", 27) + "┐";
const std::string FrameBottom = "  └" + Repeat("─", 27) + "┘";
const std::string AttributeRow = "  │ REVERSE BRIGHT BLINK      │";
const std::string UnderlineRow = "  │ UNDERLINE                 │";

PtyOptions Options(std::vector<std::string> args = {}, std::map<std::string, std::string> env = {}) {
  PtyOptions options;
  options.args = {Fixture};
  options.args.insert(options.args.end(), args.begin(), args.end());
  for (auto& [name, value] : env) options.env[name] = value;
  return options;
}


// How each kind of terminal shows the fixture's screen: glyphs, attributes,
// colours (palette indexes; -1 for none).
struct TerminalKind {
  const char* term;
  const char* locale;
  std::string ringRow;  // row 2: the ring of byte 9 and the Enter arrow 0x11 0xC4 0xD9
  bool colour;
  int brightForeground;  // BrightAttr's foreground; -1 where it is bold instead
  bool underlineShown;   // UnderlineAttr as an underline (monochrome) or blue
};

class TerminalKinds : public testing::TestWithParam<TerminalKind> {};

TEST_P(TerminalKinds, ShowTheScreenWithGlyphsAndAttributes) {
  const TerminalKind& kind = GetParam();
  PtyTerminal term(Options({}, {{"TERM", kind.term}, {"LC_ALL", kind.locale}}));
  ASSERT_TRUE(term.WaitForRows({"", FrameTop, kind.ringRow, AttributeRow, UnderlineRow, FrameBottom}));
  EXPECT_TRUE(term.WaitForText(24, 73, "corner!")) << "the bottom-right cell";

  PtyCell normal = term.Cell(2, 4), reverse = term.Cell(3, 4), bright = term.Cell(3, 12), blink = term.Cell(3, 19);
  PtyCell underline = term.Cell(4, 4);
  EXPECT_FALSE(normal.reverse || normal.bold || normal.blink || normal.underline);
  EXPECT_TRUE(reverse.reverse || (reverse.foreground == 0 && reverse.background == 7));
  EXPECT_TRUE(blink.blink);
  EXPECT_FALSE(reverse.blink || bright.blink);
  if (kind.brightForeground < 0) {
    EXPECT_TRUE(bright.bold);
  } else {
    EXPECT_FALSE(bright.bold);
    EXPECT_EQ(bright.foreground, kind.brightForeground);
  }
  if (kind.colour) {
    EXPECT_EQ(normal.foreground, 7);
    EXPECT_EQ(normal.background, 0);
    EXPECT_EQ(reverse.foreground, 0);
    EXPECT_EQ(reverse.background, 7);
  }
  EXPECT_EQ(underline.underline, kind.underlineShown);
  if (!kind.underlineShown) {
    EXPECT_EQ(underline.foreground, 4);  // PC blue is curses colour 4
  }
  // Asked for where the terminal's description offers it.
  EXPECT_EQ(term.BracketedPaste(), std::string(kind.term) != "vt100");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, TerminalKinds,
    testing::Values(TerminalKind{"xterm-256color", "C.UTF-8", "  │ Ring ○ Enter ◄─┘          │", true, 15, false},
                    TerminalKind{"xterm", "C.UTF-8", "  │ Ring ○ Enter ◄─┘          │", true, -1, false},
                    // No colours: the monochrome adapter; no UTF-8: the alternate character set and ASCII.
                    TerminalKind{"vt100", "C", "  │ Ring o Enter <─┘          │", false, -1, true}),
    [](const testing::TestParamInfo<TerminalKind>& info) {
      return std::string(info.param.colour ? "Colour" : "Monochrome") + std::to_string(info.index);
    });

TEST(TerminalEndToEnd, UsesTheAlternateScreenAndHidesTheCursorAtRow25) {
  PtyTerminal term(Options());
  ASSERT_TRUE(term.WaitForRows({"", FrameTop}));
  EXPECT_TRUE(term.AltScreen());
  EXPECT_FALSE(term.CursorVisible());
  term.Send("c");  // the fixture puts the cursor at row 12, column 5
  ASSERT_TRUE(term.WaitFor("the cursor shown at 12,5",
                           [&] { return term.CursorVisible() && term.CursorRow() == 12 && term.CursorColumn() == 5; }));
  term.Send("h");
  EXPECT_TRUE(term.WaitFor("the cursor hidden", [&] { return !term.CursorVisible(); }));
}

TEST(TerminalEndToEnd, ATerminalThatCannotHideTheCursorHasItParkedInTheCorner) {
  // xterm-mono's description has no way to hide the cursor.
  PtyTerminal term(Options({}, {{"TERM", "xterm-mono"}}));
  auto parked = [&] { return term.CursorVisible() && term.CursorRow() == 24 && term.CursorColumn() == 79; };
  ASSERT_TRUE(term.WaitForRows({"", FrameTop}));
  EXPECT_TRUE(term.WaitFor("the cursor parked at 24,79", parked));
  term.Send("c");
  ASSERT_TRUE(
      term.WaitFor("the cursor shown at 12,5", [&] { return term.CursorRow() == 12 && term.CursorColumn() == 5; }));
  term.Send("h");
  EXPECT_TRUE(term.WaitFor("the cursor parked again", parked));
}

TEST(TerminalEndToEnd, StartsWithTheCursorWhereTheTerminalLeftItClamped) {
  // The fixture reads the start cursor after a key sent once the query has
  // been answered (the answer went out before the first flush was read).
  PtyTerminal left(Options({"--cursor", "8,13"}));
  ASSERT_TRUE(left.WaitForFlush());
  left.Send("x");
  EXPECT_TRUE(left.WaitForText(7, 2, "Start cursor 07,0C"));
  PtyOptions large = Options({"--cursor", "30,95"});
  large.rows = 32;
  large.columns = 100;
  PtyTerminal beyond(large);
  ASSERT_TRUE(beyond.WaitForFlush());
  beyond.Send("x");
  EXPECT_TRUE(beyond.WaitForText(7, 2, "Start cursor 18,4F"));
}

TEST(TerminalEndToEnd, ATerminalThatNeverAnswersGetsTheScreenAndALateAnswerIsNoKey) {
  PtyOptions silent = Options();
  silent.answers = false;
  PtyTerminal term(silent);
  ASSERT_TRUE(term.WaitForRows({"", FrameTop}));
  EXPECT_TRUE(term.WaitForText(7, 2, "Start cursor 00,00"));
  // The answer, split as a slow line may deliver it, between two keys.
  term.Send("a\x1b[8;");
  term.Send("13Rb");
  EXPECT_TRUE(term.WaitForRows({"Keys: 1E61 3062"}, 10));
}

TEST(TerminalEndToEnd, DeliversBiosKeyCodes) {
  PtyTerminal term(Options());
  ASSERT_TRUE(term.WaitForText(10, 0, "Keys:"));
  term.Send(std::string(ptykeys::F1) + "\x1b[[A\x1b[11~" + std::string(ptykeys::Up) + std::string(ptykeys::PgDn) +
            ptykeys::Alt("1") + "a\xC3\xA9");
  ASSERT_TRUE(term.WaitForRows({"Keys: 3B00 3B00 3B00 4800 5100 7800 1E61 0082"}, 10));
  term.Send(ptykeys::Esc);  // alone: an Esc once the pause has passed
  ASSERT_TRUE(term.WaitForRows({"Keys: 3B00 3B00 3B00 4800 5100 7800 1E61 0082 011B"}, 10));
}

TEST(TerminalEndToEnd, AFlushSendsOnlyWhatChanged) {
  PtyTerminal term(Options());
  ASSERT_TRUE(term.WaitForRows({"Keys:"}, 10));
  size_t before = term.Output().size();
  term.Send("x");
  ASSERT_TRUE(term.WaitForRows({"Keys: 2D78"}, 10));
  std::string sent = term.Output().substr(before);
  EXPECT_EQ(sent.find("┌"), std::string::npos) << "the unchanged frame was sent again";
  EXPECT_LT(sent.size(), 100u);
}

TEST(TerminalEndToEnd, EachFlushGoesToTheTerminalInOneWrite) {
  const std::string strace = ToolOnPath("strace");
  if (strace.empty()) GTEST_SKIP() << "strace is not installed";
  const ScratchDir directory("kv-writes");
  const std::string trace = directory.Path("trace");
  PtyOptions options = Options();
  options.args = {strace, "-qq", "-e", "trace=write", "-e", "signal=none", "-o", trace, "--", Fixture};
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitForRows({"", FrameTop}));
  term.Send("x");
  ASSERT_TRUE(term.WaitForRows({"Keys: 2D78"}, 10));
  term.Send("c");  // the screen and a cursor jump in one flush
  ASSERT_TRUE(term.WaitFor("the cursor at 12,5", [&] { return term.CursorRow() == 12 && term.CursorColumn() == 5; }));
  term.Send("q");
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));

  std::ifstream lines(trace);
  int writes = 0;
  for (std::string line; std::getline(lines, line);) writes += line.rfind("write(1,", 0) == 0;
  // Besides the flushes: the cursor query at the start and the screen given back at the end.
  EXPECT_EQ(writes, term.Flushes() + 2);
  EXPECT_GE(term.Flushes(), 3);
}

TEST(TerminalEndToEnd, TheBellRingsOnceTheScreenIsShown) {
  PtyTerminal term(Options());
  ASSERT_TRUE(term.WaitForRows({"Keys:"}, 10));
  size_t before = term.Output().size();
  term.Send("b");
  ASSERT_TRUE(term.WaitFor("one bell", [&] { return term.Bells() == 1; }));
  std::string sent = term.Output().substr(before);
  size_t text = sent.find("Beep"), bell = sent.find('\a');
  ASSERT_NE(text, std::string::npos);
  EXPECT_LT(text, bell);
}

TEST(TerminalEndToEnd, IdleWaitsForClockTicksUntilAKeyArrives) {
  PtyTerminal term(Options());
  ASSERT_TRUE(term.WaitForRows({"Keys:"}, 10));
  term.Send("w");
  ASSERT_TRUE(term.WaitForText(14, 0, "Ticks: 3"));
  term.Send("x");
  EXPECT_TRUE(term.WaitForRows({"Keys: 1177 2D78"}, 10));
}

TEST(TerminalEndToEnd, AWaitOnSecondsWakesOnlyOnceTheSecondHasTurned) {
  PtyTerminal term(Options());
  ASSERT_TRUE(term.WaitForRows({"Keys:"}, 10));
  term.Send("s");
  EXPECT_TRUE(term.WaitForRows({"Seconds: waits 2, early 0"}, 15));
}

TEST(TerminalEndToEnd, CtrlCAndSigintAreCtrlBreakAndNoKey) {
  PtyTerminal term(Options());
  ASSERT_TRUE(term.WaitForRows({"Keys:", "Breaks: 0"}, 10));
  term.Send(ptykeys::CtrlC);
  ASSERT_TRUE(term.WaitForRows({"Keys:", "Breaks: 1"}, 10));
  term.Signal(SIGINT);
  ASSERT_TRUE(term.WaitForRows({"Keys:", "Breaks: 2"}, 10));
  term.Send("x");
  EXPECT_TRUE(term.WaitForRows({"Keys: 2D78", "Breaks: 2"}, 10));
}

// Keys are not delivered while the notice shows, then or later, nor those
// still waiting when it came; a burst of them rings the bell once, and
// Ctrl-C still acts.
TEST(TerminalEndToEnd, SmallTerminalShowsANoticeTakesNoKeysAndTheScreenComesBack) {
  PtyTerminal term(Options({}, {{"PATH", "/nonexistent"}}));
  ASSERT_TRUE(term.WaitForRows({"", FrameTop}));
  term.Resize(20, 60);
  ASSERT_TRUE(term.WaitForRows(
      {"The screen needs a terminal of 80x25; this one is 60x20.", "Enlarge the window to 80x25.", ""}));
  term.Send("k" + std::string(ptykeys::F1) + "abc");
  term.Send(ptykeys::CtrlC);
  ASSERT_TRUE(term.WaitFor("one bell", [&] { return term.Bells() == 1; }));
  term.Resize(30, 90);
  EXPECT_TRUE(term.WaitForRows({"", FrameTop, "  │ Ring ○ Enter ◄─┘          │", AttributeRow, UnderlineRow,
                                FrameBottom}));
  EXPECT_TRUE(term.WaitForRows({"Keys:", "Breaks: 1"}, 10));
  EXPECT_TRUE(term.WaitForText(24, 73, "corner!"));
  term.Send("x");
  EXPECT_TRUE(term.WaitForRows({"Keys: 2D78", "Breaks: 1"}, 10));
  EXPECT_EQ(term.Bells(), 1);
}

TEST(TerminalEndToEnd, TheSizeNoticeSaysHowToGetThereWrappedToTheWidth) {
  // A directory where a program named resize exists (the notice only names it).
  const ScratchDir toolsDir("kv-resize");
  const std::string tools = toolsDir.Root();
  std::string resize = toolsDir.Path("resize");
  FILE* script = std::fopen(resize.c_str(), "w");
  ASSERT_NE(script, nullptr);
  std::fputs("#!/bin/sh\nexit 1\n", script);
  std::fclose(script);
  chmod(resize.c_str(), 0755);

  struct Case {
    int rows, columns;
    bool resizeTool;
    std::vector<std::string> shown;  // from row 0, then a blank row
  };
  const std::vector<Case> cases = {
      {24, 80, true,
       {"The screen needs a terminal of 80x25; this one is 80x24.", "Enlarge the window by one line.",
        "Or run resize -s 25 80 at the shell (Ctrl-Z, then fg to come back)."}},
      {22, 100, false, {"The screen needs a terminal of 80x25; this one is 100x22.", "Enlarge the window by 3 lines."}},
      {25, 79, false, {"The screen needs a terminal of 80x25; this one is 79x25.", "Enlarge the window to 80x25."}},
      {12, 20, true,
       {"The screen needs a", "terminal of 80x25;", "this one is 20x12.", "Enlarge the window", "to 80x25.", "Or run",
        "resize -s 25 80 at", "the shell (Ctrl-Z,", "then fg to come", "back)."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    PtyOptions options = Options({}, {{"PATH", c.resizeTool ? tools : "/nonexistent"}});
    options.rows = c.rows;
    options.columns = c.columns;
    PtyTerminal term(options);
    std::vector<std::string> rows = c.shown;
    rows.push_back("");
    EXPECT_TRUE(term.WaitForRows(rows));
  }
}

TEST(TerminalEndToEnd, CtrlZGivesTheTerminalBackAndRedrawsOnReturn) {
  PtyTerminal term(Options());
  ASSERT_TRUE(term.WaitForRows({"", FrameTop}));
  size_t before = term.Output().size();
  // The fixture's process group has no shell to stop it for, so the stop is
  // skipped and the program goes on at once, as after SIGCONT.
  term.Send(ptykeys::CtrlZ);
  term.Send("z");
  ASSERT_TRUE(term.WaitForRows({"Keys: 2C7A"}, 10));
  std::string after = term.Output().substr(before);
  size_t left = after.find("\x1b[?1049l"), back = after.find("\x1b[?1049h");
  EXPECT_NE(left, std::string::npos) << "the alternate screen was not left";
  EXPECT_NE(back, std::string::npos) << "the alternate screen was not taken again";
  EXPECT_LT(left, back);
  EXPECT_LT(after.find("\x1b[?2004l"), back) << "bracketed paste was not cleared while the terminal was given back";
  EXPECT_TRUE(term.BracketedPaste());
  EXPECT_TRUE(term.AltScreen());
  EXPECT_TRUE(term.WaitForRows({"", FrameTop}));
}

TEST(TerminalEndToEnd, ExitGivesTheTerminalBack) {
  PtyTerminal term(Options());
  ASSERT_TRUE(term.WaitForRows({"", FrameTop}));
  term.Send("q");
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 5));
  EXPECT_TRUE(GivenBack(term));
}

TEST(TerminalEndToEnd, SigtermWhileWaitingEndsWith143AndGivesTheTerminalBack) {
  PtyTerminal term(Options());
  ASSERT_TRUE(term.WaitForRows({"", FrameTop}));
  term.Signal(SIGTERM);
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 128 + SIGTERM));
  EXPECT_TRUE(GivenBack(term));
}

// Reads the program's output up to the deadline, until it holds `until` (or,
// with an empty `until`, until the output ends); true if it did.
bool ReadUntil(int master, std::string& output, const std::string& until) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (until.empty() || output.find(until) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd input{master, POLLIN, 0};
    if (poll(&input, 1, int(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t count = read(master, buffer, sizeof buffer);
    if (count <= 0) return until.empty();
    output.append(buffer, size_t(count));
  }
  return true;
}

TEST(TerminalEndToEnd, SigtermWhileTheTerminalIsTakenOverStillGivesItsModesBack) {
  // The program asks where the cursor is with its modes already changed; this
  // terminal never answers, so the signal comes while it waits for the reply.
  std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "TERM=", 5) != 0 && std::strncmp(*entry, "LC_ALL=", 7) != 0) env.emplace_back(*entry);
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(Fixture.c_str()), nullptr};
  winsize size{25, 80, 0, 0};
  int master = -1;
  pid_t pid = forkpty(&master, nullptr, nullptr, &size);
  if (pid == 0) {
    execve(argv[0], argv, envp.data());
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  std::string output;
  bool asked = ReadUntil(master, output, "\x1b[6n");
  kill(pid, SIGTERM);
  ReadUntil(master, output, "");
  int status = 0;
  waitpid(pid, &status, 0);
  termios modes{};
  ASSERT_EQ(tcgetattr(master, &modes), 0);
  close(master);
  ASSERT_TRUE(asked) << "no cursor query in: " << output;
  EXPECT_TRUE(ExitedWith(status, 128 + SIGTERM));
  EXPECT_TRUE((modes.c_lflag & ECHO) && (modes.c_lflag & ICANON)) << "the terminal was left in the program's modes";
}

TEST(TerminalEndToEnd, AHangUpEndsTheProgramWith129) {
  PtyTerminal term(Options());
  ASSERT_TRUE(term.WaitForRows({"", FrameTop}));
  term.HangUp();
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 128 + SIGHUP));
}

TEST(TerminalEndToEnd, ACrashGivesTheTerminalBackAndStillKillsTheProgram) {
  for (int signal : {SIGABRT, SIGSEGV}) {
    SCOPED_TRACE(strsignal(signal));
    PtyTerminal term(Options());
    ASSERT_TRUE(term.WaitForRows({"", FrameTop}));
    term.Signal(signal);
    int status = 0;
    ASSERT_TRUE(term.WaitForExit(&status));
    if (signal == SIGABRT) {  // sanitizers leave it alone, so the default action shows in every build
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT) << "wait status 0x" << std::hex << status;
    } else {  // a sanitizer reports SIGSEGV itself and exits with an error
      EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status 0x" << std::hex << status;
    }
    EXPECT_TRUE(GivenBack(term));
  }
}

TEST(TerminalEndToEnd, UnusableTerminalIsRefusedWithOneLineAndNothingChanged) {
  PtyOptions options = Options({}, {{"TERM", "dumb"}});
  options.waitForMarkers = false;
  PtyTerminal term(options);
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 1));
  EXPECT_EQ(term.Output(), "terminal_fixture: the terminal type \"dumb\" cannot show a full screen\r\n");

  // A printing terminal, from a terminal database of the test's own.
  const ScratchDir databaseDir("kv-terminfo");
  const std::string database = databaseDir.Root();
  std::string source = databaseDir.Path("paper.src");
  FILE* entry = std::fopen(source.c_str(), "w");
  ASSERT_NE(entry, nullptr);
  std::fputs("kvpaper|a printing terminal,\n\thc, cols#80, bel=^G, cr=\\r,\n", entry);
  std::fclose(entry);
  ASSERT_EQ(std::system(("tic -o " + std::string(database) + " " + source).c_str()), 0);
  PtyOptions paper = Options({}, {{"TERM", "kvpaper"}, {"TERMINFO", database}});
  paper.waitForMarkers = false;
  PtyTerminal printing(paper);
  ASSERT_TRUE(printing.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 1));
  EXPECT_EQ(printing.Output(), "terminal_fixture: the terminal type \"kvpaper\" cannot show a full screen\r\n");

  FILE* pipe = popen((Fixture + " </dev/null 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[200] = {};
  std::string output;
  while (std::fgets(line, sizeof line, pipe)) output += line;
  EXPECT_TRUE(ExitedWith(pclose(pipe), 1));
  EXPECT_EQ(output, "terminal_fixture: standard input and output must be a terminal\n");
}

}  // namespace
