// The terminal backend: curses shows the screen, the keyboard is read as raw
// bytes and decoded here, and signals are acted on from the program's thread.
#include <curses.h>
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

#include "platform/Backend.h"
#include "platform/FlushMarker.h"
#include "platform/KeyDecoder.h"
#include "platform/Presenter.h"
#include "platform/Terminal.h"
#include "platform/TerminalInfo.h"
#include "platform/TerminalSignals.h"

namespace {

constexpr int Tty = STDIN_FILENO;
constexpr int Screen = STDOUT_FILENO;
constexpr int64_t TickNs = 65536LL * 1000000000 / 1193182;  // the PC timer's 18.2 Hz
constexpr int DefaultEscDelayMs = 25;
constexpr int CursorReplyMs = 200;

int64_t MonotonicNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
int64_t NowMs() { return MonotonicNs() / 1000000; }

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

// Asks where the terminal's cursor is (terminal in program modes). Bytes that
// are not the answer were typed ahead and go to `typed`.
bool QueryCursor(const std::string& query, int* row, int* col, std::string* typed) {
  if (query.empty() || write(Screen, query.data(), query.size()) != ssize_t(query.size())) return false;
  std::string reply;
  int64_t deadline = NowMs() + CursorReplyMs;
  for (int64_t now = NowMs(); now < deadline; now = NowMs()) {
    pollfd input{Tty, POLLIN, 0};
    if (poll(&input, 1, int(deadline - now)) <= 0) continue;
    char buffer[64];
    ssize_t count = read(Tty, buffer, sizeof buffer);
    if (count <= 0) break;
    reply.append(buffer, size_t(count));
    size_t start = reply.rfind("\x1b[");
    if (start == std::string::npos || reply.back() != 'R') continue;
    if (std::sscanf(reply.c_str() + start, "\x1b[%d;%dR", row, col) == 2) {
      *typed = reply.substr(0, start);
      return true;
    }
  }
  *typed = reply;
  return false;
}

class TerminalBackend final : public HostBackend {
 public:
  TerminalBackend(const termios& shell, bool utf8, bool flushMarker)
      : shell_(shell),
        presenter_(utf8, Screen, flushMarker),
        decoder_(utf8, EscDelayMs()),
        virtualConsole_(IsVirtualConsole()) {}

  bool Colour() const { return presenter_.Colour(); }

  // Keys typed before we took the terminal over.
  void TypedAhead(const std::string& bytes) { Decode(bytes.data(), bytes.size()); }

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
      Pump(MsUntil(decoder_.Deadline()));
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

  void Idle() override {
    ServiceSignals();
    presenter_.Flush();
    TerminateIfAsked();
    // A key already waiting does not end the wait: a caller that waits for the
    // clock with keys unread (the status display's pass) would spin.
    int64_t now = MonotonicNs();
    int64_t untilTick = (now / TickNs + 1) * TickNs - now;
    int timeout = int((untilTick + 999999) / 1000000);
    int escape = MsUntil(decoder_.Deadline());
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

  void ToneStart() override {
    ServiceSignals();
    presenter_.Flush();
    beep();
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
    tcflush(Tty, TCIFLUSH);
    tcsetattr(Tty, TCSANOW, &shell_);
    active_ = false;
  }

 private:
  static int MsUntil(int64_t deadlineMs) {
    return deadlineMs < 0 ? -1 : int(std::max<int64_t>(0, deadlineMs - NowMs()));
  }

  void ServiceSignals() {
    SignalNotes notes = TakeSignalNotes();
    if (notes.continued) {  // stopped by someone else: our modes may be gone
      reset_prog_mode();
      presenter_.RepaintAll();
    }
    if (notes.resized) presenter_.Resized();
    if (notes.suspendRequested) Suspend();
    if (notes.breakRequested) HostCtrlBreak();
  }

  void TerminateIfAsked() {
    int signal = hungUp_ ? SIGHUP : PendingTermination();
    if (signal != 0) Exit(128 + signal);
  }

  void Suspend() {
    endwin();
    tcsetattr(Tty, TCSANOW, &shell_);
    StopProcess();
    reset_prog_mode();
    presenter_.Resized();  // the size may have changed meanwhile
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
    if (ready > 0 && fds[0].revents != 0) {
      char buffer[256];
      ssize_t count = read(Tty, buffer, sizeof buffer);
      if (count > 0)
        Decode(buffer, size_t(count));
      else if ((count < 0 && errno != EINTR && errno != EAGAIN) || (count == 0 && (fds[0].revents & POLLHUP)))
        hungUp_ = true;  // the terminal is gone
    }
    std::vector<KeyEvent> events;
    decoder_.Expire(NowMs(), events);
    Deliver(events);
  }

  void Decode(const char* bytes, size_t count) {
    std::vector<KeyEvent> events;
    int64_t now = NowMs();
    for (size_t i = 0; i < count; ++i) decoder_.Feed(uint8_t(bytes[i]), now, events);
    Deliver(events);
  }

  void Deliver(const std::vector<KeyEvent>& events) {
    for (const KeyEvent& event : events) {
      switch (event.kind) {
        case KeyEvent::Key: HostKeyArrived(event.code); break;
        case KeyEvent::Break: HostCtrlBreak(); break;
        case KeyEvent::Suspend: Suspend(); break;
      }
    }
  }

  termios shell_;
  Presenter presenter_;
  KeyDecoder decoder_;
  bool virtualConsole_;
  bool active_ = true;
  bool hungUp_ = false;
};

std::optional<TerminalBackend> backend;

void GiveBackAtExit() {
  if (backend) backend->GiveBack();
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
  int row = 1, col = 1;
  std::string typed;
  QueryCursor(info.cursorQuery, &row, &col, &typed);
  tcsetattr(Tty, TCSANOW, &shell);  // curses notes these as the modes to give back

  std::string previousLocale = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, "");
  if (newterm(term, stdout, stdin) == nullptr) {
    std::setlocale(LC_CTYPE, previousLocale.c_str());
    sigprocmask(SIG_SETMASK, &unheld, nullptr);
    return Fail(std::string("the terminal type \"") + term + "\" cannot be used");
  }
  raw();
  noecho();
  nonl();
  typeahead(-1);  // we read the keyboard ourselves; never cut an update short
  tcsetattr(Tty, TCSANOW, &program);
  def_prog_mode();

  InstallTerminalSignals(Tty, shell, TerminalRestoreBytes());
  sigprocmask(SIG_SETMASK, &unheld, nullptr);
  const char* marker = std::getenv(FlushMarkerVariable.data());
  backend.emplace(shell, Utf8Locale(), marker != nullptr && std::strcmp(marker, "1") == 0);
  std::atexit(GiveBackAtExit);

  MachineConfig config;
  config.colourAdapter = backend->Colour();
  config.monoAdapter = !config.colourAdapter;
  config.startMode = config.colourAdapter ? 3 : 7;
  config.multitasker = false;
  config.cursorRow = uint8_t(std::clamp(row - 1, 0, 24));
  config.cursorCol = uint8_t(std::clamp(col - 1, 0, 79));
  HostStartMachine(config, &*backend);
  backend->TypedAhead(typed);
  return true;
}
