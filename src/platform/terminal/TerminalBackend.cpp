// The terminal backend: curses shows the screen, the keyboard is read as raw
// bytes and decoded here, and signals are acted on from the program's thread.
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/kd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <optional>
#include <string>

#include "platform/core/Backend.h"
#include "platform/core/Dos.h"
#include "platform/terminal/CursorReply.h"
#include "platform/terminal/FlushMarker.h"
#include "platform/terminal/KeyDecoder.h"
#include "platform/terminal/Presenter.h"
#include "platform/terminal/Terminal.h"
#include "platform/terminal/TerminalInfo.h"
#include "platform/terminal/TerminalSignals.h"

namespace {

constexpr int Tty = STDIN_FILENO;
constexpr int Screen = STDOUT_FILENO;
constexpr int DefaultEscDelayMs = 25;

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
int64_t NowMs() { return MonotonicNs() / 1000000; }

int CeilMs(int64_t ns) { return int((ns + 999999) / 1000000); }

// Drops the input typed ahead. Keys sent just before the end may still be
// on their way through the terminal driver when a single flush runs, and
// would then reach the shell: flush until none has come for a moment, and
// once more after it (in line mode, which the terminal may be back in by
// now, a part of a line never shows as input waiting).
void DrainTypedAhead() {
  constexpr int QuietMs = 50;
  constexpr int64_t MostMs = 500;
  const int64_t until = NowMs() + MostMs;
  pollfd input{Tty, POLLIN, 0};
  do {
    tcflush(Tty, TCIFLUSH);
  } while (poll(&input, 1, QuietMs) > 0 && NowMs() < until);
  tcflush(Tty, TCIFLUSH);
}

int MsToNextTick() {
  int64_t now = MonotonicNs();
  return CeilMs((now / ClockTickNs + 1) * ClockTickNs - now);
}

// The wait ends just after the local time's second turns: the margin covers
// the drift between the clock that times the wait and the one that is read.
int MsToNextSecond() {
  constexpr int MarginMs = 2;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return CeilMs(1000000000 - now.tv_nsec) + MarginMs;
}

int EscDelayMs() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return DefaultEscDelayMs;
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  return *end == '\0' && value >= 0 ? int(std::min(value, 10000L)) : DefaultEscDelayMs;
}

bool Utf8Locale() { return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0; }

// Modes while we own the terminal: every byte as typed, reads never wait
// (poll does the waiting).
termios ProgramModes(const termios& shell) {
  termios modes = shell;
  modes.c_iflag &= ~tcflag_t(IXON | ICRNL | INLCR | IGNCR | BRKINT | PARMRK | ISTRIP | INPCK);
  modes.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  return modes;
}

bool IsVirtualConsole() {
#ifdef KDGKBLED
  char flags = 0;
  return ioctl(Tty, KDGKBLED, &flags) == 0;
#else
  return false;
#endif
}

class TerminalBackend final : public HostBackend {
 public:
  TerminalBackend(const termios& shell, const termios& program, int cursesFd, bool utf8, bool flushMarker,
                  const TerminalInfo& info)
      : shell_(shell),
        program_(program),
        pasteOn_(info.pasteOn),
        pasteOff_(info.pasteOff),
        presenter_(utf8, Screen, cursesFd, flushMarker),
        decoder_(utf8, EscDelayMs()),
        reply_(EscDelayMs()),
        virtualConsole_(IsVirtualConsole()) {
    presenter_.SendFirst(pasteOn_);  // with the first screen
  }

  bool Colour() const { return presenter_.Colour(); }

  // Asks where the terminal's cursor is. The answer is taken from the input
  // when it comes; until then the BIOS cursor stays at the top-left corner.
  void QueryCursor(const std::string& query) {
    if (query.empty() || write(Screen, query.data(), query.size()) != ssize_t(query.size())) return;
    reply_.Expect(NowMs());
  }

  bool KeyAvailable() override {
    ServiceSignals();
    Pump(0);
    if (HostKeyWaiting()) return true;
    presenter_.Flush();
    TerminateIfAsked();
    return false;
  }

  uint16_t ReadKey() override {
    for (;;) {
      ServiceSignals();
      Pump(0);
      if (HostKeyWaiting()) return HostTakeKey();
      presenter_.Flush();
      TerminateIfAsked();
      Pump(MsUntil(InputDeadline()));
    }
  }

  uint8_t ShiftFlags() override {
    ServiceSignals();
#ifdef KDGKBLED
    char leds = 0;
    if (virtualConsole_ && ioctl(Tty, KDGKBLED, &leds) == 0)
      return uint8_t((leds & LED_SCR ? 0x10 : 0) | (leds & LED_NUM ? 0x20 : 0) | (leds & LED_CAP ? 0x40 : 0));
#endif
    return 0;
  }

  // A loop that waits for the clock never spins: between readings it gives
  // up the processor until the reading it waits for can have changed (the
  // next whole second for a wait on seconds; at most the next clock tick,
  // 1/18 s, where the host cannot tell) or until a key arrives.
  void Idle(ClockWait until, uint16_t changes) override {
    ServiceSignals();
    presenter_.Flush();
    TerminateIfAsked();
    // A key already waiting does not end the wait: a caller that waits for
    // the clock with keys unread would spin.
    int later = int(changes - 1);
    int timeout = until == ClockWait::Second ? MsToNextSecond() + later * 1000
                                             : MsToNextTick() + CeilMs(later * ClockTickNs);
    int escape = MsUntil(InputDeadline());
    Pump(escape >= 0 ? std::min(timeout, escape) : timeout);
    TerminateIfAsked();
  }

  void GetTime(DosTime* time) override {
    ServiceSignals();
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    time->hour = uint8_t(local.tm_hour);
    time->minute = uint8_t(local.tm_min);
    time->second = uint8_t(std::min(local.tm_sec, 59));  // no leap second on DOS
    time->hundredths = uint8_t(now.tv_nsec / 10000000);
  }

  int64_t MonotonicMs() override { return NowMs(); }

  void ToneStart() override {
    ServiceSignals();
    presenter_.Flush();
    beep();
    presenter_.Relay();
  }

  void ToneLength(uint16_t) override {}

  [[noreturn]] void Exit(int code) override {
    presenter_.Flush();
    GiveBack();
    _exit(code);
  }

  // Leaves the terminal as it was found.
  void GiveBack() {
    if (!active_) return;
    endwin();
    presenter_.Relay(pasteOff_);
    DrainTypedAhead();
    tcsetattr(Tty, TCSANOW, &shell_);
    active_ = false;
  }

 private:
  // When bytes held back must be decoded; -1 with none.
  int64_t InputDeadline() const {
    int64_t decoder = decoder_.Deadline(), reply = reply_.Deadline();
    return decoder < 0 ? reply : reply < 0 ? decoder : std::min(decoder, reply);
  }

  static int MsUntil(int64_t deadlineMs) {
    return deadlineMs < 0 ? -1 : int(std::max<int64_t>(0, deadlineMs - NowMs()));
  }

  void ServiceSignals() {
    SignalNotes notes = TakeSignalNotes();
    if (notes.continued) {  // stopped by someone else: our modes may be gone
      tcsetattr(Tty, TCSANOW, &program_);
      presenter_.RepaintAll();
    }
    if (notes.resized) Resized();
    if (notes.suspendRequested) Suspend();
    if (notes.breakRequested) HostCtrlBreak();
  }

  void TerminateIfAsked() {
    int signal = hungUp_ ? SIGHUP : PendingTermination();
    if (signal != 0) Exit(128 + signal);
  }

  // Keys that arrive while the size notice hides the screen would act
  // unseen; so would those still waiting when it comes.
  void Resized() {
    bool fitted = presenter_.Fits();
    presenter_.Resized();
    if (fitted && !presenter_.Fits())
      while (HostKeyWaiting()) HostTakeKey();
  }

  void Suspend() {
    endwin();
    presenter_.Relay(pasteOff_);
    tcsetattr(Tty, TCSANOW, &shell_);
    StopJob();
    tcsetattr(Tty, TCSANOW, &program_);
    presenter_.SendFirst(pasteOn_);
    Resized();  // the size may have changed meanwhile
    presenter_.Flush();
  }

  // Waits up to timeoutMs (-1: without limit) for input or a signal, then
  // decodes what came and whatever pause has passed.
  void Pump(int timeoutMs) {
    pollfd fds[2] = {{Tty, POLLIN, 0}, {SignalWakeFd(), POLLIN, 0}};
    int ready = poll(fds, 2, timeoutMs);
    if (ready > 0 && fds[1].revents != 0) {
      // Emptied before the notes are taken, so a signal after this point
      // wakes the next wait; acted on now, before any wait that may follow.
      DrainSignalWake();
      ServiceSignals();
    }
    int64_t since = 0;
    std::string held = reply_.Release(NowMs(), &since);
    Decode(held, since);
    if (ready > 0 && fds[0].revents != 0) {
      char buffer[256];
      ssize_t count = read(Tty, buffer, sizeof buffer);
      if (count > 0)
        Filter(buffer, size_t(count));
      else if ((count < 0 && errno != EINTR && errno != EAGAIN) || (count == 0 && (fds[0].revents & POLLHUP)))
        hungUp_ = true;  // the terminal is gone
    }
    std::vector<KeyEvent> events;
    decoder_.Expire(NowMs(), events);
    Deliver(events);
  }

  // Takes the cursor's position out of the bytes, then decodes the rest.
  void Filter(const char* bytes, size_t count) {
    int64_t now = NowMs();
    std::string keys;
    reply_.Feed(bytes, count, now, keys);
    int row = 0, col = 0;
    if (reply_.TakeAnswer(&row, &col))
      HostTerminalCursor(uint8_t(std::clamp(row - 1, 0, 24)), uint8_t(std::clamp(col - 1, 0, 79)));
    Decode(keys, now);
  }

  void Decode(const std::string& bytes, int64_t arrivedMs) {
    std::vector<KeyEvent> events;
    for (char byte : bytes) decoder_.Feed(uint8_t(byte), arrivedMs, events);
    Deliver(events);
  }

  void Deliver(const std::vector<KeyEvent>& events) {
    for (const KeyEvent& event : events) {
      switch (event.kind) {
        case KeyEvent::Key:
          if (presenter_.Fits())
            HostKeyArrived(event.code);
          else
            HostKeyRefused();
          break;
        case KeyEvent::Paste: HostKeyRefused(); break;
        case KeyEvent::Break: HostCtrlBreak(); break;
        case KeyEvent::Suspend: Suspend(); break;
      }
    }
  }

  termios shell_;
  termios program_;
  std::string pasteOn_, pasteOff_;
  Presenter presenter_;
  KeyDecoder decoder_;
  CursorReplyFilter reply_;
  bool virtualConsole_;
  bool active_ = true;
  bool hungUp_ = false;
};

std::optional<TerminalBackend> backend;

void GiveBackAtExit() {
  if (backend) backend->GiveBack();
}

// Curses cannot ask a pipe for the terminal's size, so while it starts it is
// told through LINES and COLUMNS (as a user may tell it), then they are put back.
bool StartCurses(const char* term, FILE* output) {
  winsize size{};
  bool known = ioctl(Screen, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0;
  std::optional<std::string> saved[2];
  const char* names[2] = {"LINES", "COLUMNS"};
  for (int i = 0; i < 2; ++i) {
    if (const char* value = std::getenv(names[i])) saved[i] = value;
    if (known) setenv(names[i], std::to_string(i == 0 ? size.ws_row : size.ws_col).c_str(), 1);
  }
  bool started = newterm(term, output, stdin) != nullptr;
  for (int i = 0; i < 2; ++i) {
    if (saved[i])
      setenv(names[i], saved[i]->c_str(), 1);
    else
      unsetenv(names[i]);
  }
  return started;
}

bool Fail(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, why.c_str());
  return false;
}

}  // namespace

bool TerminalStart() {
  if (!isatty(Tty) || !isatty(Screen)) return Fail("standard input and output must be a terminal");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') return Fail("TERM is not set, so the terminal type is unknown");
  if (std::strcmp(term, "dumb") == 0) return Fail("the terminal type \"dumb\" cannot show a full screen");
  TerminalInfo info = ProbeTerminal(term);
  if (!info.problem.empty()) return Fail(info.problem);
  termios shell{};
  if (tcgetattr(Tty, &shell) != 0) return Fail("the terminal's modes cannot be read");

  // Until our handlers are in place, a signal that would end or stop the
  // process waits, so that it never leaves the terminal in our modes.
  sigset_t held, unheld;
  sigemptyset(&held);
  for (int signal : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&held, signal);
  sigprocmask(SIG_BLOCK, &held, &unheld);

  termios program = ProgramModes(shell);
  tcsetattr(Tty, TCSANOW, &program);

  // Curses writes into a pipe that each flush empties to the terminal (see
  // Presenter.h); the terminal's modes are ours to set. The pipe must hold
  // an update of the whole screen twice over, since nothing reads it while
  // curses writes: a smaller one (the user's pipe quota spent) would hang.
  constexpr int RelayBytes = 256 * 1024, RelayNeeded = 128 * 1024;
  int relay[2];
  const bool relayMade = pipe2(relay, O_CLOEXEC) == 0;
  if (!relayMade || fcntl(relay[1], F_SETPIPE_SZ, RelayBytes) < RelayNeeded) {
    if (relayMade) {
      close(relay[0]);
      close(relay[1]);
    }
    tcsetattr(Tty, TCSANOW, &shell);
    sigprocmask(SIG_SETMASK, &unheld, nullptr);
    return Fail("no pipe for the screen's output");
  }
  fcntl(relay[0], F_SETFL, O_NONBLOCK);
  FILE* cursesOutput = fdopen(relay[1], "w");

  std::string previousLocale = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  bool started = cursesOutput != nullptr && StartCurses(term, cursesOutput);
  if (!started) {
    std::setlocale(LC_CTYPE, previousLocale.c_str());
    if (cursesOutput != nullptr) std::fclose(cursesOutput); else close(relay[1]);
    close(relay[0]);
    tcsetattr(Tty, TCSANOW, &shell);
    sigprocmask(SIG_SETMASK, &unheld, nullptr);
    return Fail(std::string("the terminal type \"") + term + "\" cannot be used");
  }
  // Curses's own notion of the modes (its calls to set them fail on the pipe).
  raw();
  noecho();
  nonl();
  typeahead(-1);  // we read the keyboard ourselves; never cut an update short

  InstallTerminalSignals(Tty, shell, TerminalRestoreBytes());
  sigprocmask(SIG_SETMASK, &unheld, nullptr);
  const char* marker = std::getenv(FlushMarkerVariable.data());
  backend.emplace(shell, program, relay[0], Utf8Locale(), marker != nullptr && std::strcmp(marker, "1") == 0, info);
  std::atexit(GiveBackAtExit);

  MachineConfig config;
  config.colourAdapter = backend->Colour();
  config.monoAdapter = !config.colourAdapter;
  config.startMode = config.colourAdapter ? 3 : 7;
  config.multitasker = false;
  HostStartMachine(config, &*backend);
  // In our modes for good, so the answer is neither echoed nor held in a line.
  backend->QueryCursor(info.cursorQuery);
  return true;
}
