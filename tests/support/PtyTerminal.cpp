/*
 * Runs a program on a pseudo-terminal and interprets its output with libvterm, so that tests can
 * wait for what a user would see. ReadSome moves bytes from the master side into unfed_, Absorb
 * passes them to the emulator through Feed, and WaitFor alternates the two until a condition
 * holds, the program ends or time runs out. The flush markers in the output tell when a screen is
 * complete; with waitForMarkers_ set, conditions are tested at a marker or after the end of
 * output. Every other wait except WaitForExit is built on WaitFor.
 */
#include "support/PtyTerminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <cstring>
#include <set>

#include "platform/terminal/FlushMarker.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting without end.
int MsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : int(left);
}


// -1 stands for the terminal's default colour and -2 for one given as RGB, so neither can be
// mistaken for a palette index.
int PaletteIndex(const VTermColor& colour, bool foreground) {
  if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  return VTERM_COLOR_IS_INDEXED(&colour) ? colour.indexed.idx : -2;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The length of the longest end of text that begins a marker.
size_t PartialMarker(const std::string& text) {
  // Stops one short of a whole marker, since Absorb has already taken those out. Were the marker
  // "ABCD", a text ending in "xAB" would give 2.
  for (size_t length = std::min(text.size(), FlushMarker.size() - 1); length > 0; --length)
    if (FlushMarker.substr(0, length) == std::string_view(text).substr(text.size() - length)) return length;
  return 0;
}

std::vector<std::string> ChildEnvironment(const PtyOptions& options) {
  // Inherited entries with these names are left out, so that no name appears twice in the child's
  // environment.
  std::set<std::string> replaced(options.unsetEnv.begin(), options.unsetEnv.end());
  for (const auto& [name, value] : options.env) replaced.insert(name);
  std::vector<std::string> env;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    if (!replaced.count(std::string(text.substr(0, text.find('='))))) env.emplace_back(text);
  }
  // A name that is both set and unset stays unset.
  for (const auto& [name, value] : options.env)
    if (std::find(options.unsetEnv.begin(), options.unsetEnv.end(), name) == options.unsetEnv.end())
      env.push_back(name + "=" + value);
  return env;
}

}  // namespace

PtyTerminal::PtyTerminal(const PtyOptions& options)
    : rows_(options.rows),
      columns_(options.columns),
      waitForMarkers_(options.waitForMarkers),
      answers_(options.answers) {
  vt_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vt_, 1);
  vterm_output_set_callback(vt_, OnReply, this);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_enable_altscreen(screen_, 1);
  // Static because the emulator keeps the pointer to this table for as long as it lives.
  static const VTermScreenCallbacks callbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = [](VTermProp prop, VTermValue* value, void* user) {
        return OnTermProp(int(prop), value, user);
      },
      .bell = OnBell,
      .resize = nullptr,
      .sb_pushline = nullptr,
      .sb_popline = nullptr,
  };
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // The reset follows the callbacks so that any property it reports reaches OnTermProp.
  vterm_screen_reset(screen_, 1);

  // Everything the child needs is built before the fork.
  std::vector<std::string> env = ChildEnvironment(options);
  // These pointers lead into options.args and env, which must stay unchanged until the child has
  // called execve.
  std::vector<char*> argv, envp;
  for (const std::string& arg : options.args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  // Given to openpty, so the program finds the right size from its very first query.
  winsize size{};
  size.ws_row = uint16_t(rows_);
  size.ws_col = uint16_t(columns_);

  // The terminal's modes as the program is given them, to compare with what
  // it leaves behind.
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0 || tcgetattr(slave, &givenModes_) != 0) {
    ADD_FAILURE() << "openpty: " << std::strerror(errno);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(master_);
    // Starts a new session with the slave as its controlling terminal and as standard input,
    // output and error. Signal keys and hang-ups reach the program through this.
    if (login_tty(slave) != 0) _exit(126);
    rlimit noCore{0, 0};  // a test that crashes the program on purpose leaves no core file
    setrlimit(RLIMIT_CORE, &noCore);
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    // An ignored signal stays ignored across execve, whereas a handler would be reset.
    for (int ignored : options.ignoredSignals) signal(ignored, SIG_IGN);
    // Takes argv[0] as a path, with no search of PATH, and returns only on failure.
    execve(argv[0], argv.data(), envp.data());
    const char message[] = "PtyTerminal: cannot run the program\n";
    (void)!write(STDERR_FILENO, message, sizeof message - 1);
    _exit(127);
  }
  // With this copy open, the master would never report that the program's side is closed, and the
  // end of output would go unnoticed.
  close(slave);
  if (pid_ < 0) ADD_FAILURE() << "fork: " << std::strerror(errno);
  // Keeps programs started later from inheriting the master, which would hold the terminal open
  // after HangUp closes it.
  if (master_ >= 0) fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtyTerminal::~PtyTerminal() {
  // Once exited_ is set the child has been reaped and its number may belong to another process, so
  // it must not be signalled. SIGKILL cannot be ignored, so the wait that follows ends.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

void PtyTerminal::Send(std::string_view bytes) {
  // A long paste fills the terminal's input while the program writes (a bell
  // for each key it drops, say): its output is read meanwhile, or each side
  // would wait for the other.
  int flags = fcntl(master_, F_GETFL);
  // Makes a write to a full terminal return at once instead of blocking, so the loop can turn to
  // reading.
  fcntl(master_, F_SETFL, flags | O_NONBLOCK);
  while (!bytes.empty()) {
    ssize_t written = write(master_, bytes.data(), bytes.size());
    if (written > 0) {
      // A write may take only part of the bytes; the rest goes in the next round.
      bytes.remove_prefix(size_t(written));
    } else if (written < 0 && errno == EAGAIN) {
      pollfd room{master_, POLLOUT | POLLIN, 0};
      // The timeout applies to each wait for progress, not to the whole text, so a long paste may
      // take longer in total.
      if (poll(&room, 1, int(DefaultTimeout.count())) <= 0) {
        ADD_FAILURE() << "the program took no keys for " << DefaultTimeout.count() << " ms";
        break;
      }
      // A deadline of now makes ReadSome take only what is there. It stores the bytes without
      // interpreting them, so the screen does not change while keys are being sent.
      if ((room.revents & POLLIN) && !ReadSome(Clock::now())) {
        ADD_FAILURE() << "the program ended before it took every key";
        break;
      }
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      ADD_FAILURE() << "cannot send keys: " << std::strerror(errno);
      break;
    }
  }
  // Puts the blocking mode back as it was, also after a failure.
  fcntl(master_, F_SETFL, flags);
}

void PtyTerminal::Resize(int rows, int columns) {
  // Whatever was written for the old size is interpreted at the old size.
  Absorb([] { return false; });
  rows_ = rows;
  columns_ = columns;
  // The emulator changes size before the kernel is told, so that what the program redraws in
  // answer is interpreted at the new size.
  vterm_set_size(vt_, rows, columns);
  winsize size{};
  size.ws_row = uint16_t(rows);
  size.ws_col = uint16_t(columns);
  // The kernel sends SIGWINCH to the foreground process group when the size really changes.
  ioctl(master_, TIOCSWINSZ, &size);
}

void PtyTerminal::Signal(int signal) {
  if (!exited_) kill(pid_, signal);
}

void PtyTerminal::HangUp() {
  Absorb([] { return false; });
  // Closing the master is what hangs up the terminal: the kernel sends SIGHUP to the session
  // leader. The -1 keeps the destructor from closing the descriptor again, and endOfOutput_ keeps
  // ReadSome from polling it.
  close(master_);
  master_ = -1;
  endOfOutput_ = true;
}

// False means that no more output will ever come. True promises nothing about new bytes: the
// deadline may have passed or a signal arrived.
bool PtyTerminal::ReadSome(Clock::time_point deadline) {
  if (endOfOutput_) return false;
  pollfd input{master_, POLLIN, 0};
  int ready = poll(&input, 1, MsLeft(deadline));
  if (ready <= 0) return true;  // the deadline, or a signal: the caller decides
  char buffer[4096];
  ssize_t count = read(master_, buffer, sizeof buffer);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (count <= 0) {  // EIO: every descriptor of the terminal's other side is closed
    endOfOutput_ = true;
    return false;
  }
  // output_ keeps the whole history, which BracketedPaste searches, while unfed_ holds only what
  // the emulator has yet to see.
  output_.append(buffer, size_t(count));
  unfed_.append(buffer, size_t(count));
  return true;
}

void PtyTerminal::Feed(std::string_view bytes) {
  if (bytes.empty()) return;
  vterm_input_write(vt_, bytes.data(), bytes.size());
  // Anything fed may leave the screen half drawn, so it no longer counts as complete until Absorb
  // reaches a marker.
  atMarker_ = false;
}

// Feeds the emulator up to one marker at a time and tests the condition at each, so a screen that
// was shown briefly is not missed. On success it stops there and leaves later output in unfed_,
// from where the next wait continues. Callers that want everything absorbed pass a condition that
// is always false.
bool PtyTerminal::Absorb(const std::function<bool()>& condition) {
  for (size_t at; (at = unfed_.find(FlushMarker)) != std::string::npos;) {
    size_t end = at + FlushMarker.size();
    Feed(std::string_view(unfed_).substr(0, end));
    unfed_.erase(0, end);
    ++flushes_;
    atMarker_ = true;
    if (condition()) return true;
  }
  // A marker may be cut by the read: its beginning waits for the rest.
  size_t keep = endOfOutput_ ? 0 : PartialMarker(unfed_);
  Feed(std::string_view(unfed_).substr(0, unfed_.size() - keep));
  unfed_.erase(0, unfed_.size() - keep);
  // What follows the last marker may be half a screen, so it is tested only when markers are not
  // awaited.
  return !waitForMarkers_ && condition();
}

testing::AssertionResult PtyTerminal::WaitFor(const std::string& what, const std::function<bool()>& condition,
                                              Millis timeout) {
  auto deadline = Clock::now() + timeout;
  // The present screen may already do, but it counts only if it is complete: at a marker, at the
  // end of output, or when markers are not awaited.
  if ((atMarker_ || !waitForMarkers_ || endOfOutput_) && condition()) return testing::AssertionSuccess();
  for (;;) {
    if (Absorb(condition)) return testing::AssertionSuccess();
    // Tested after Absorb, so output that arrived just before the deadline still counts, even with
    // a timeout of 0.
    if (Clock::now() >= deadline) break;
    if (!ReadSome(deadline)) {
      // The program has ended: its last screen is final.
      Absorb([] { return false; });
      if (condition()) return testing::AssertionSuccess();
      break;
    }
  }
  return Failure(what, timeout);
}

testing::AssertionResult PtyTerminal::WaitForText(int row, int column, std::string_view utf8, Millis timeout) {
  // The length in cells: one per character.
  int length = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are not counted, so a three-byte line
  // character adds 1. The text must consist of characters one cell wide.
  for (unsigned char c : utf8) length += (c & 0xC0) != 0x80;
  std::string expected(utf8);
  return WaitFor("\"" + expected + "\" at row " + std::to_string(row) + ", column " + std::to_string(column),
                 [&] { return Text(row, column, column + length - 1) == expected; }, timeout);
}

testing::AssertionResult PtyTerminal::WaitForRows(const std::vector<std::string>& rows, int firstRow,
                                                  Millis timeout) {
  std::string what = "rows from " + std::to_string(firstRow) + ":\n";
  for (size_t i = 0; i < rows.size(); ++i) what += "  " + std::to_string(firstRow + int(i)) + " |" + rows[i] + "|\n";
  return WaitFor(what,
                 [&] {
                   // Blanks at the end are trimmed on both sides, so callers need not pad their
                   // rows.
                   for (size_t i = 0; i < rows.size(); ++i)
                     if (RowText(firstRow + int(i)) != TrimRight(rows[i])) return false;
                   return true;
                 },
                 timeout);
}

testing::AssertionResult PtyTerminal::WaitForFlush(Millis timeout) {
  // Counts from the flushes absorbed so far, so a marker already read but still in unfed_
  // satisfies the wait.
  int target = flushes_ + 1;
  return WaitFor("flush number " + std::to_string(target), [&] { return flushes_ >= target; }, timeout);
}

testing::AssertionResult PtyTerminal::WaitForExit(int* status, Millis timeout) {
  auto deadline = Clock::now() + timeout;
  // Reads on until the output ends, since a program blocked on a full terminal could not exit.
  while (ReadSome(deadline) && Clock::now() < deadline) {
  }
  Absorb([] { return false; });
  if (!exited_) {
    // Lets poll wait for the exit with a deadline, which waitpid cannot do. Without a pidfd, the
    // child is checked just once.
    int pidfd = int(syscall(SYS_pidfd_open, pid_, 0));  // readable once the child has ended
    pollfd ended{pidfd, POLLIN, 0};
    if (pidfd >= 0) poll(&ended, 1, MsLeft(deadline));
    // The status is kept, so a later call answers the same without waiting for a child that is
    // already reaped.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    if (pidfd >= 0) close(pidfd);
  }
  if (!exited_) return Failure("the program to end", timeout);
  *status = status_;
  return testing::AssertionSuccess();
}

// A position outside the screen gives a blank rather than an error, so a wait for text there
// simply fails with a dump.
PtyCell PtyTerminal::Cell(int row, int column) const {
  PtyCell cell;
  cell.text = " ";
  VTermScreenCell raw{};
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_ ||
      !vterm_screen_get_cell(screen_, VTermPos{row, column}, &raw))
    return cell;
  if (raw.chars[0] != 0) {
    cell.text.clear();
    // One cell can hold a base character followed by combining ones; all go into its text.
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && raw.chars[i] != 0; ++i) cell.text += Utf8(raw.chars[i]);
  }
  cell.bold = raw.attrs.bold;
  cell.underline = raw.attrs.underline != 0;
  cell.blink = raw.attrs.blink;
  cell.reverse = raw.attrs.reverse;
  cell.foreground = PaletteIndex(raw.fg, true);
  cell.background = PaletteIndex(raw.bg, false);
  return cell;
}

// last is included, so columns 2 to 4 give three cells.
std::string PtyTerminal::Text(int row, int first, int last) const {
  std::string text;
  for (int column = first; column <= last; ++column) text += Cell(row, column).text;
  return text;
}

std::string PtyTerminal::RowText(int row) const { return TrimRight(Text(row, 0, columns_ - 1)); }

bool PtyTerminal::BracketedPaste() const {
  // Whichever sequence came last decides, and a program that sent neither counts as off. The
  // search covers all bytes read, including those not yet absorbed.
  size_t on = output_.rfind("\x1b[?2004h"), off = output_.rfind("\x1b[?2004l");
  return on != std::string::npos && (off == std::string::npos || off < on);
}

int PtyTerminal::CursorRow() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row;
}

int PtyTerminal::CursorColumn() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col;
}

std::string PtyTerminal::Dump() const {
  std::string text = "screen " + std::to_string(rows_) + "x" + std::to_string(columns_) + ", cursor " +
                     std::to_string(CursorRow()) + "," + std::to_string(CursorColumn()) +
                     (cursorVisible_ ? " shown" : " hidden") + (altScreen_ ? ", alternate screen" : ", normal screen") +
                     (exited_ || endOfOutput_ ? ", program ended" : "") + "\n";
  for (int row = 0; row < rows_; ++row) {
    char number[16];
    std::snprintf(number, sizeof number, "%2d |", row);
    text += number + Text(row, 0, columns_ - 1) + "|\n";
  }
  return text;
}

testing::AssertionResult PtyTerminal::Failure(const std::string& what, Millis timeout) const {
  return testing::AssertionFailure() << "waited " << timeout.count() << " ms for " << what << "\nactual "
                                     << Dump();
}

int PtyTerminal::OnTermProp(int prop, void* value, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  auto* v = static_cast<VTermValue*>(value);
  // The emulator holds these two properties internally, so they are copied here for Dump and
  // GivenBack.
  if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = v->boolean;
  if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = v->boolean;
  return 1;
}

int PtyTerminal::OnBell(void* user) {
  ++static_cast<PtyTerminal*>(user)->bells_;
  return 1;
}

// The emulator's answers (a cursor position report, say) go back to the program.
void PtyTerminal::OnReply(const char* bytes, size_t length, void* user) {
  auto* self = static_cast<PtyTerminal*>(user);
  // With answers_ off the program's queries go unanswered, as on a terminal that does not know
  // them.
  if (self->answers_) self->Send(std::string_view(bytes, length));
}

// The first byte tells the length and each later one carries six bits: U+2500 becomes E2 94 80.
std::string Utf8(uint32_t c) {
  std::string text;
  if (c < 0x80) {
    text += char(c);
  } else if (c < 0x800) {
    text += char(0xC0 | c >> 6);
    text += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    text += char(0xE0 | c >> 12);
    text += char(0x80 | (c >> 6 & 0x3F));
    text += char(0x80 | (c & 0x3F));
  } else {
    text += char(0xF0 | c >> 18);
    text += char(0x80 | (c >> 12 & 0x3F));
    text += char(0x80 | (c >> 6 & 0x3F));
    text += char(0x80 | (c & 0x3F));
  }
  return text;
}

testing::AssertionResult ExitedWith(int status, int code) {
  // The status is the raw one from WaitForExit, where exit code 1 reads 0x100. A program ended by
  // a signal matches no code.
  if (WIFEXITED(status) && WEXITSTATUS(status) == code) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "wait status 0x" << std::hex << status << ", expected exit code " << std::dec
                                     << code;
}

std::string PtyTerminal::ModesChanged() const {
  termios now{};
  // On the master side the modes read are those of the program's side.
  if (master_ < 0 || tcgetattr(master_, &now) != 0) return "the terminal's modes cannot be read";
  struct Named {
    tcflag_t termios::*field;
    tcflag_t flag;
    const char* name;
  };
  static const Named named[] = {
      {&termios::c_lflag, ECHO, "echo"},          {&termios::c_lflag, ICANON, "canonical input"},
      {&termios::c_lflag, ISIG, "signal keys"},   {&termios::c_lflag, IEXTEN, "extended input"},
      {&termios::c_iflag, ICRNL, "CR to NL"},     {&termios::c_iflag, IXON, "XON/XOFF"},
      {&termios::c_oflag, OPOST, "output processing"},
  };
  // Lists each named mode that differs with its present state, such as "echo off, canonical input
  // off"; empty means unchanged.
  std::string changed;
  for (const Named& mode : named)
    if ((now.*mode.field & mode.flag) != (givenModes_.*mode.field & mode.flag))
      changed += std::string(changed.empty() ? "" : ", ") + mode.name + ((now.*mode.field & mode.flag) ? " on" : " off");
  // Catches what the table does not name, such as a changed control character.
  bool same = now.c_iflag == givenModes_.c_iflag && now.c_oflag == givenModes_.c_oflag &&
              now.c_cflag == givenModes_.c_cflag && now.c_lflag == givenModes_.c_lflag &&
              std::memcmp(now.c_cc, givenModes_.c_cc, sizeof now.c_cc) == 0;
  if (!same && changed.empty()) changed = "other modes differ";
  return changed;
}

testing::AssertionResult GivenBack(const PtyTerminal& term) {
  std::string modes = term.ModesChanged();
  if (!term.AltScreen() && term.CursorVisible() && !term.BracketedPaste() && modes.empty())
    return testing::AssertionSuccess();
  // An alternate screen left on or a hidden cursor is not named here, since the first line of the
  // dump shows both.
  return testing::AssertionFailure() << "the terminal was not given back"
                                     << (modes.empty() ? "" : " (modes changed: " + modes + ")")
                                     << (term.BracketedPaste() ? " (bracketed paste left on)" : "") << "\n"
                                     << term.Dump();
}
