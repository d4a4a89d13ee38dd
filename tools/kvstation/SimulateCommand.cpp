// simulate: workstations that start and end the report writer at random,
// each a process of its own, as on a real network.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>

#include "Station.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

volatile std::sig_atomic_t StopSimulating = 0;

void OnStopSignal(int) { StopSimulating = 1; }

// What one workstation did; sent to the parent through a pipe in one write.
struct Tally {
  long claims = 0;
  long claimsRefused = 0;  // opens refused by another open's sharing mode, each retry counted
  long noSeat = 0;
  long releases = 0;
  long releasesRefused = 0;
  long seatsGone = 0;      // released or deleted by someone else meanwhile
  long failures = 0;
  long leftHeld = 0;       // a seat still claimed when the workstation ended

  void Add(const Tally& other) {
    claims += other.claims;
    claimsRefused += other.claimsRefused;
    noSeat += other.noSeat;
    releases += other.releases;
    releasesRefused += other.releasesRefused;
    seatsGone += other.seatsGone;
    failures += other.failures;
    leftHeld += other.leftHeld;
  }
};

// After SECONDS (or a stop signal) a workstation keeps retrying its releases this long.
constexpr auto ReleaseGrace = std::chrono::seconds(30);

class Workstation {
 public:
  Workstation(const std::string& dosPath, Clock::time_point deadline)
      : path_(dosPath), deadline_(deadline), random_(static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr))) {
    char id[UserIdBytes + 1];
    std::snprintf(id, sizeof id, "SIM%d", static_cast<int>(getpid()));
    ParseUserId(id, userId_);
  }

  // Like a real workstation, one seat at most: the report writer is
  // started, kept running a few seconds, ended, and started again about a
  // second later.
  Tally Run() {
    while (held_ ? Pause(1000, 4000) : Pause(500, 1500)) {
      if (held_) {
        Release(deadline_);
      } else {
        Claim();
      }
    }
    if (held_) Release(Clock::now() + ReleaseGrace);
    tally_.leftHeld = held_ ? 1 : 0;
    return tally_;
  }

 private:
  bool Running() const { return !StopSimulating && Clock::now() < deadline_; }

  // Sleeps a random time from minMs to maxMs, but not past until.
  void Sleep(int minMs, int maxMs, Clock::time_point until) {
    const auto wanted = Milliseconds(std::uniform_int_distribution<int>(minMs, maxMs)(random_));
    const auto end = std::min(Clock::now() + wanted, until);
    for (auto now = Clock::now(); now < end && !StopSimulating; now = Clock::now()) {
      const long long left = std::chrono::duration_cast<std::chrono::nanoseconds>(end - now).count();
      const timespec span{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
      nanosleep(&span, nullptr);  // a stop signal cuts it short
    }
  }

  // The pause between two starts or ends of the report writer; false when
  // the simulation is over.
  bool Pause(int minMs, int maxMs) {
    Sleep(minMs, maxMs, deadline_);
    return Running();
  }

  // A refused open is tried again after a short random pause.
  void RetryPause(Clock::time_point until) { Sleep(10, 60, until); }

  void Claim() {
    for (;;) {
      SerialNumber taken;
      const SeatResult result = ClaimSeat(path_, userId_, nullptr, &taken);
      if (result == SeatResult::Refused) {
        ++tally_.claimsRefused;
        if (!Running()) return;
        RetryPause(deadline_);
        continue;
      }
      if (result == SeatResult::Done) {
        ++tally_.claims;
        held_ = taken;
      } else if (result == SeatResult::NoSeat) {
        ++tally_.noSeat;
      } else {
        ++tally_.failures;
      }
      return;
    }
  }

  // The seat stays held when the release cannot be done before until.
  void Release(Clock::time_point until) {
    for (;;) {
      const SeatResult result = ReleaseSeat(path_, *held_, userId_);
      if (result == SeatResult::Refused) {
        ++tally_.releasesRefused;
        if (Clock::now() >= until) return;
        RetryPause(until);
        continue;
      }
      if (result == SeatResult::Done) {
        ++tally_.releases;
      } else if (result == SeatResult::NotFound) {
        ++tally_.seatsGone;
      } else {
        ++tally_.failures;
        return;
      }
      held_.reset();
      return;
    }
  }

  std::string path_;
  Clock::time_point deadline_;
  std::mt19937 random_;
  uint8_t userId_[UserIdBytes];
  std::optional<SerialNumber> held_;
  Tally tally_;
};

[[noreturn]] void RunWorkstation(const std::string& dosPath, Clock::time_point deadline, int reportFd, pid_t parent) {
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != parent) StopSimulating = 1;  // the parent is already gone
  const Tally tally = Workstation(dosPath, deadline).Run();
  const bool sent = write(reportFd, &tally, sizeof tally) == static_cast<ssize_t>(sizeof tally);
  _exit(sent && tally.failures == 0 && tally.leftHeld == 0 ? ExitOk : ExitFailed);
}

}  // namespace

int RunSimulate(const Arguments& args) {
  uint32_t users = 0;
  uint32_t seconds = 0;
  if (!ParseCount(args[1], 255, &users) || users == 0) return UsageError("simulate", "USERS must be from 1 to 255", args[1]);
  if (!ParseCount(args[2], 86400, &seconds)) return UsageError("simulate", "SECONDS must be from 0 to 86400", args[2]);
  static_assert(sizeof(Tally) <= PIPE_BUF, "a tally must reach the parent in one write");

  int reports[2];
  if (pipe2(reports, O_CLOEXEC) != 0) return Fail("simulate", std::string("pipe: ") + std::strerror(errno));
  // Workstations take a stop signal as the order to release their seats and
  // end. The parent waits for signals synchronously, so that none is missed
  // between two waits: it passes a stop on and reaps the workstations.
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);
  sigset_t watched;
  sigset_t previous;
  sigemptyset(&watched);
  for (int signal : {SIGCHLD, SIGTERM, SIGINT}) sigaddset(&watched, signal);
  sigprocmask(SIG_BLOCK, &watched, &previous);

  const std::string dosPath = DosPathOf(args[0]);
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  const pid_t parent = getpid();
  std::fflush(nullptr);
  std::vector<pid_t> stations;
  for (uint32_t i = 0; i < users; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      close(reports[0]);
      sigprocmask(SIG_SETMASK, &previous, nullptr);
      RunWorkstation(dosPath, deadline, reports[1], parent);
    }
    if (pid < 0) break;
    stations.push_back(pid);
  }
  close(reports[1]);

  bool allEnded = true;
  bool stopping = stations.size() != users;
  size_t running = stations.size();
  if (stopping) {
    for (pid_t station : stations) kill(station, SIGTERM);
  }
  while (running > 0) {
    const timespec poll{1, 0};
    const int signal = sigtimedwait(&watched, nullptr, &poll);
    if ((signal == SIGTERM || signal == SIGINT) && !stopping) {
      for (pid_t station : stations) kill(station, SIGTERM);
      stopping = true;
    }
    int status = 0;
    while (running > 0 && waitpid(-1, &status, WNOHANG) > 0) {
      --running;
      allEnded = allEnded && WIFEXITED(status) && WEXITSTATUS(status) == ExitOk;
    }
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);

  Tally total;
  Tally one;
  uint32_t reported = 0;
  while (read(reports[0], &one, sizeof one) == static_cast<ssize_t>(sizeof one)) {
    total.Add(one);
    ++reported;
  }
  close(reports[0]);

  std::printf("workstations: %u\n", reported);
  std::printf("claims: %ld succeeded, %ld refused, %ld found no free seat\n", total.claims, total.claimsRefused,
              total.noSeat);
  std::printf("releases: %ld succeeded, %ld refused, %ld seats gone meanwhile\n", total.releases,
              total.releasesRefused, total.seatsGone);
  std::fflush(stdout);
  if (stations.size() != users) return Fail("simulate", "could not start every workstation");
  if (total.failures > 0) return Fail("simulate", std::to_string(total.failures) + " operations failed");
  if (total.leftHeld > 0) return Fail("simulate", std::to_string(total.leftHeld) + " seats were left claimed");
  if (!allEnded || reported != users) return Fail("simulate", "a workstation did not end in order");
  return ExitOk;
}
