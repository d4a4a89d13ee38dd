// Runs a program on a pseudo-terminal and reads its screen through a terminal
// emulator (libvterm), for end-to-end tests: send keys, resize, signal, and
// wait, with a deadline, for the screen to show what it must. Every wait
// returns an AssertionResult that prints the expected state and the actual
// screen when it fails:
//
//   PtyTerminal term({.args = {KV_BUILD_DIR "/kvusers"}});
//   ASSERT_TRUE(term.WaitForText(0, 2, "Add"));
//   term.Send(ptykeys::F1);
//   EXPECT_TRUE(term.WaitForRows({"  Help"}, 3));
//
// With the flush marker on (the default), the screen is judged only at the
// moments the program has finished a flush, never half-drawn.
#pragma once
#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

// Bytes an xterm sends for keys.
namespace ptykeys {
constexpr std::string_view Enter = "\r", Esc = "\x1b", Tab = "\t", Backspace = "\x7f";
constexpr std::string_view Up = "\x1b[A", Down = "\x1b[B", Right = "\x1b[C", Left = "\x1b[D";
constexpr std::string_view Home = "\x1b[H", End = "\x1b[F", PgUp = "\x1b[5~", PgDn = "\x1b[6~";
constexpr std::string_view Insert = "\x1b[2~", Delete = "\x1b[3~";
constexpr std::string_view F1 = "\x1bOP", F2 = "\x1bOQ", F3 = "\x1bOR", F4 = "\x1bOS", F5 = "\x1b[15~";
constexpr std::string_view F6 = "\x1b[17~", F7 = "\x1b[18~", F8 = "\x1b[19~", F9 = "\x1b[20~", F10 = "\x1b[21~";
constexpr std::string_view CtrlC = "\x03", CtrlZ = "\x1a";
// What a terminal in bracketed paste mode sends for pasted text.
inline std::string Bracketed(std::string_view text) { return "\x1b[200~" + std::string(text) + "\x1b[201~"; }
// Alt+key as an ESC prefix, e.g. Alt("1") or Alt("x").
inline std::string Alt(std::string_view key) { return "\x1b" + std::string(key); }
}  // namespace ptykeys

struct PtyOptions {
  std::vector<std::string> args;  // args[0] is the program's path
  // Set in the child's environment over what it inherits from the test.
  std::map<std::string, std::string> env = {
      {"TERM", "xterm-256color"}, {"LC_ALL", "C.UTF-8"}, {"KV_TEST_FLUSH_MARKER", "1"}};
  std::vector<std::string> unsetEnv;  // removed from the child's environment
  int rows = 25, columns = 80;
  std::string directory;  // the child's working directory; empty: the test's
  std::vector<int> ignoredSignals;  // ignored when the program starts, as nohup leaves SIGHUP
  // Judge the screen only after a flush marker. Turn off for programs that
  // write none (then the screen is judged after every read).
  bool waitForMarkers = true;
  // The emulator answers the program's queries (where the cursor is); off: a
  // terminal that never answers.
  bool answers = true;
};

struct PtyCell {
  std::string text;  // the character in UTF-8; " " for an empty cell
  bool bold = false, underline = false, blink = false, reverse = false;
  int foreground = -1, background = -1;  // palette index 0-255; -1 the default colour
};

class PtyTerminal {
 public:
  using Millis = std::chrono::milliseconds;
  static constexpr Millis DefaultTimeout{10000};

  explicit PtyTerminal(const PtyOptions& options);
  ~PtyTerminal();  // a child still running is killed
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  pid_t Pid() const { return pid_; }

  // Input.
  void Send(std::string_view bytes);
  void Resize(int rows, int columns);  // the program gets SIGWINCH
  void Signal(int signal);
  // Closes the terminal as a vanishing connection would (the program gets SIGHUP).
  void HangUp();

  // Waiting, each until the deadline.
  testing::AssertionResult WaitFor(const std::string& what, const std::function<bool()>& condition,
                                   Millis timeout = DefaultTimeout);
  // utf8 at (row, column).
  testing::AssertionResult WaitForText(int row, int column, std::string_view utf8, Millis timeout = DefaultTimeout);
  // Rows firstRow, firstRow+1, ... read exactly these texts (trailing blanks ignored).
  testing::AssertionResult WaitForRows(const std::vector<std::string>& rows, int firstRow = 0,
                                       Millis timeout = DefaultTimeout);
  // The next flush marker after the ones already seen.
  testing::AssertionResult WaitForFlush(Millis timeout = DefaultTimeout);
  // The program ends; *status as waitpid gives it. All its output is read first.
  testing::AssertionResult WaitForExit(int* status, Millis timeout = DefaultTimeout);

  // The screen as the emulator holds it now.
  int Rows() const { return rows_; }
  int Columns() const { return columns_; }
  PtyCell Cell(int row, int column) const;
  std::string RowText(int row) const;  // UTF-8, trailing blanks removed
  std::string Text(int row, int first, int last) const;  // columns first to last, as the headless Text
  bool CursorVisible() const { return cursorVisible_; }
  int CursorRow() const;
  int CursorColumn() const;
  bool AltScreen() const { return altScreen_; }
  // The program has asked for bracketed paste (mode 2004) and not cleared it since.
  bool BracketedPaste() const;
  int Bells() const { return bells_; }
  int Flushes() const { return flushes_; }
  std::string Dump() const;                          // the whole screen with its state, for messages
  const std::string& Output() const { return output_; }  // every byte the program wrote
  bool Exited() const { return exited_; }
  // How the terminal's modes (echo, canonical input, ...) differ now from
  // those the program was started with; empty when they are the same.
  std::string ModesChanged() const;

 private:
  // Reads what the program wrote, up to the deadline; false at end of output.
  bool ReadSome(std::chrono::steady_clock::time_point deadline);
  // Feeds buffered output to the emulator, stopping after a flush marker
  // when condition holds there; true if it did.
  bool Absorb(const std::function<bool()>& condition);
  void Feed(std::string_view bytes);
  testing::AssertionResult Failure(const std::string& what, Millis timeout) const;

  static int OnTermProp(int prop, void* value, void* user);
  static int OnBell(void* user);
  static void OnReply(const char* bytes, size_t length, void* user);

  pid_t pid_ = -1;
  int master_ = -1;
  termios givenModes_{};
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int rows_, columns_;
  bool waitForMarkers_;
  bool answers_;
  std::string unfed_;  // read but not yet given to the emulator
  std::string output_;
  bool atMarker_ = false;  // nothing fed since the last marker
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int bells_ = 0;
  int flushes_ = 0;
  bool endOfOutput_ = false;
  bool exited_ = false;
  int status_ = 0;
};

// The character c in UTF-8.
std::string Utf8(uint32_t c);
// A wait status of a normal exit with code.
testing::AssertionResult ExitedWith(int status, int code);
// The terminal as the shell had it: normal screen, cursor shown, bracketed
// paste off, and the modes it was started with.
testing::AssertionResult GivenBack(const PtyTerminal& term);
