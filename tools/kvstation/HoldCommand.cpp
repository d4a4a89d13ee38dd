// hold: keeps a file open with a given access and sharing mode, so that
// tests and people can see what the sharing protocol refuses meanwhile.
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cstdio>

#include "Station.h"

namespace {

volatile std::sig_atomic_t StopHolding = 0;

void OnStopSignal(int) { StopHolding = 1; }

struct NamedMode {
  const char* name;
  uint16_t mode;
};
constexpr NamedMode AccessModes[] = {{"r", OpenRead}, {"w", OpenWrite}, {"rw", OpenReadWrite}};
constexpr NamedMode SharingModes[] = {{"compat", ShareCompat},
                                      {"deny-all", ShareDenyAll},
                                      {"deny-write", ShareDenyWrite},
                                      {"deny-read", ShareDenyRead},
                                      {"deny-none", ShareDenyNone}};

template <size_t N>
bool LookUp(const NamedMode (&table)[N], const std::string& name, uint16_t* mode) {
  for (const NamedMode& entry : table) {
    if (name == entry.name) {
      *mode = entry.mode;
      return true;
    }
  }
  return false;
}

// How often a hold makes sure that its locks are still there.
constexpr long long CheckEveryMs = 2000;

// Until the deadline, standard input's end, or SIGTERM/SIGINT: true. False
// as soon as the file's locks no longer show the hold (a file server that
// restarted and lost them), since nothing is refused any more.
bool WaitWhileHeld(int16_t handle, std::chrono::steady_clock::time_point deadline) {
  char discard[256];
  while (!StopHolding) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    pollfd input{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(std::min<long long>(left.count(), CheckEveryMs)));
    if (ready < 0) continue;  // a signal: the loop condition decides
    if (ready == 0) {
      if (!HostSharingKept(handle)) return false;
      continue;
    }
    if (input.revents & POLLNVAL) return true;
    if (read(STDIN_FILENO, discard, sizeof discard) <= 0) return true;
  }
  return true;
}

}  // namespace

int RunHold(const Arguments& args) {
  uint16_t access = 0;
  uint16_t sharing = 0;
  uint32_t seconds = 0;
  if (!LookUp(AccessModes, args[1], &access)) return UsageError("hold", "ACCESS must be r, w or rw", args[1]);
  if (!LookUp(SharingModes, args[2], &sharing)) {
    return UsageError("hold", "SHARING must be compat, deny-all, deny-write, deny-read or deny-none", args[2]);
  }
  if (!ParseCount(args[3], 86400 * 365, &seconds)) return UsageError("hold", "SECONDS must be a decimal", args[3]);

  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  int16_t handle = -1;
  const uint16_t opened = DosOpen(DosPathOf(args[0]).c_str(), access | sharing, &handle);
  if (opened != DosOk) return Fail("hold", "cannot open " + args[0] + ": " + FailureText(opened, args[0]));
  std::puts("held");
  std::fflush(stdout);
  const bool kept = WaitWhileHeld(handle, std::chrono::steady_clock::now() + std::chrono::seconds(seconds));
  const bool closed = DosClose(handle) == DosOk;
  if (!kept) {
    return Fail("hold", args[0] + ": the file's locks no longer show this hold (lost by the file server?), so its "
                                  "sharing mode refuses no one any more");
  }
  return closed ? ExitOk : Fail("hold", "cannot close " + args[0]);
}
