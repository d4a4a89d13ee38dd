#include "platform/terminal/TerminalSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

volatile sig_atomic_t breakRequested, suspendRequested, resized, continued, terminateSignal;
int wakePipe[2] = {-1, -1};

// What the crash handler needs, fixed before any handler is installed.
int tty = -1;
termios shell;
char restore[256];
size_t restoreLength;

constexpr int CrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGQUIT, SIGSYS, SIGXCPU};
struct sigaction previous[NSIG];

void Wake() {
  int saved = errno;
  char byte = 0;
  (void)!write(wakePipe[1], &byte, 1);  // a full pipe is awake already
  errno = saved;
}

void OnSignal(int signal) {
  switch (signal) {
    case SIGINT: breakRequested = 1; break;
    case SIGTSTP: suspendRequested = 1; break;
    case SIGWINCH: resized = 1; break;
    case SIGCONT: continued = 1; break;
    default:
      if (terminateSignal == 0) terminateSignal = signal;
  }
  Wake();
}

bool IsFault(int signal, const siginfo_t* info) {
  bool faultSignal = signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE;
  return faultSignal && info->si_code > 0;
}

// Only async-signal-safe calls: the program may be in any state.
void OnCrash(int signal, siginfo_t* info, void*) {
  int saved = errno;
  (void)!write(tty, restore, restoreLength);
  tcsetattr(tty, TCSANOW, &shell);
  sigaction(signal, &previous[signal], nullptr);
  // A fault repeats when the handler returns, now meeting the old disposition;
  // any other signal is sent again and delivered as soon as this one ends.
  if (!IsFault(signal, info)) raise(signal);
  errno = saved;
}

void Catch(int signal, bool unlessIgnored) {
  struct sigaction old {};
  sigaction(signal, nullptr, &old);
  if (unlessIgnored && old.sa_handler == SIG_IGN) return;  // nohup and the like stay in force
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = signal == SIGCONT || signal == SIGWINCH ? SA_RESTART : 0;
  sigaction(signal, &action, nullptr);
}

// A crash from running out of stack still needs a stack for its handler.
void EnsureAlternateStack() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return;
  static char stack[64 * 1024];
  stack_t mine{};
  mine.ss_sp = stack;
  mine.ss_size = sizeof stack;
  sigaltstack(&mine, nullptr);
}

}  // namespace

void InstallTerminalSignals(int ttyFd, const termios& shellModes, std::string_view restoreBytes) {
  tty = ttyFd;
  shell = shellModes;
  restoreLength = std::min(restoreBytes.size(), sizeof restore - 1);
  std::memcpy(restore, restoreBytes.data(), restoreLength);
  if (wakePipe[0] < 0) pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK);

  Catch(SIGINT, false);
  Catch(SIGTSTP, false);
  Catch(SIGWINCH, false);
  Catch(SIGCONT, false);
  Catch(SIGTERM, true);
  Catch(SIGHUP, true);

  EnsureAlternateStack();
  for (int signal : CrashSignals) {
    struct sigaction action {};
    action.sa_sigaction = OnCrash;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    if (sigaction(signal, nullptr, &previous[signal]) == 0 && previous[signal].sa_handler != SIG_IGN)
      sigaction(signal, &action, nullptr);
  }
}

int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWake() {
  char drain[64];
  while (read(wakePipe[0], drain, sizeof drain) > 0) {
  }
}

SignalNotes TakeSignalNotes() {
  // A flag is cleared only once read as set, so a signal arriving meanwhile
  // is never lost (at worst it merges with the one just read).
  auto take = [](volatile sig_atomic_t& flag) {
    bool set = flag != 0;
    if (set) flag = 0;
    return set;
  };
  SignalNotes notes;
  notes.breakRequested = take(breakRequested);
  notes.suspendRequested = take(suspendRequested);
  notes.resized = take(resized);
  notes.continued = take(continued);
  return notes;
}

// A termination stays noted: it is acted on only where the program waits.
int PendingTermination() { return terminateSignal; }

void StopJob() {
  struct sigaction stop {}, mine {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGTSTP, &stop, &mine);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  // Delivered to us before kill returns; in a group no shell controls the
  // kernel discards it, and we go on at once.
  kill(0, SIGTSTP);
  sigaction(SIGTSTP, &mine, nullptr);
}
