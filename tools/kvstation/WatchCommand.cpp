// watch: samples the user control file at a steady pace and records every
// change of its seats into the seat history, until SIGTERM or SIGINT.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "History.h"
#include "Station.h"
#include "TimeText.h"

namespace {

constexpr const char* Usage = "usage: kvstation watch FILE --db PATH [--every SECONDS]";
constexpr Millis DefaultPeriod = 10000;
constexpr Millis ShortestPeriod = 100;
constexpr Millis LongestPeriod = 86400000;

using Clock = std::chrono::steady_clock;

// Waits for SIGTERM or SIGINT (blocked, so that none is lost while a sample
// is taken) until deadline, in one sleep; true when one came.
bool StopBefore(const sigset_t& stops, Clock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    const timespec timeout{time_t(left / 1000000000), long(left % 1000000000)};
    const int signal = sigtimedwait(&stops, nullptr, &timeout);
    if (signal > 0) return true;
    if (errno == EAGAIN) return false;
  }
}

// The next sample's time on the steady grid from start, skipping the
// samples that a stopped or overloaded machine missed.
Clock::time_point NextSample(Clock::time_point start, std::chrono::milliseconds period) {
  const auto periods = (Clock::now() - start) / period + 1;
  return start + periods * period;
}

// Says on standard error when the file stops and starts being read, once
// for each change, for the log of whatever supervises the watcher.
void ReportReading(const std::string& file, const std::string& gap, std::string& lastGap) {
  if (gap == lastGap) return;
  if (!gap.empty()) {
    Fail("watch", ShownText(file) + ": " + gap + " (recorded as a gap)");
  } else if (!lastGap.empty()) {
    std::fprintf(stderr, "kvstation watch: %s: read again\n", ShownText(file).c_str());
  }
  lastGap = gap;
}

// One watcher a history: a second one would record every change twice. The
// lock is on a descriptor of its own that must outlive the database
// connection, since closing any descriptor of the file drops SQLite's own
// locks on it.
class HistoryLock {
 public:
  bool Take(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~HistoryLock() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_ = -1;
};

// Names the file in a new history, or checks that the history is the file's.
std::string ClaimHistory(SqlDatabase& db, const std::string& dbPath, const std::string& file) {
  const std::string watched = WatchedFile(db);
  if (!watched.empty()) {
    return watched == file ? "" : dbPath + " is the history of " + ShownText(watched) + ", not of " + ShownText(file);
  }
  SqlStatement name(db.Handle(), "INSERT INTO watched (file) VALUES (?)");
  return name.Bind(1, file).Run() ? "" : "cannot write " + dbPath + ": " + db.Error();
}

// Samples until a stop signal; ExitOk, or ExitFailed when a sample could not
// be recorded.
int Watch(SqlDatabase& db, const std::string& dbPath, const std::string& file, Millis period, const sigset_t& stops) {
  HistoryWriter writer(db);
  std::string lastGap;
  const auto start = Clock::now();
  const std::chrono::milliseconds every(period);
  do {
    const SeatSample sample = TakeSample(file);
    ReportReading(file, sample.gap, lastGap);
    if (const std::string error = writer.Record(sample, NowMillis()); !error.empty()) {
      return Fail("watch", "cannot record into " + dbPath + ": " + error);
    }
  } while (!StopBefore(stops, NextSample(start, every)));
  return ExitOk;
}

}  // namespace

int RunWatch(const Arguments& args) {
  const std::string* dbPath = args.Value("--db");
  if (!dbPath || dbPath->empty()) return Fail("watch", std::string("missing --db PATH (") + Usage + ")", ExitUsage);
  Millis period = DefaultPeriod;
  if (const std::string* every = args.Value("--every");
      every && (!ParseDuration(*every, &period) || period < ShortestPeriod || period > LongestPeriod)) {
    return Fail("watch", "--every takes seconds from 0.1 to 86400 (or a duration such as 1m)", ExitUsage);
  }
  const std::string file = std::filesystem::absolute(args[0]).lexically_normal().string();

  // Signals are taken only between samples, so a sample is always recorded whole.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGINT);
  sigprocmask(SIG_BLOCK, &stops, nullptr);

  if (const std::string fault = LocalDiskFault(*dbPath); !fault.empty()) return Fail("watch", fault);
  HistoryLock lock;
  SqlDatabase db;
  if (const std::string error = OpenHistory(db, *dbPath, true); !error.empty()) return Fail("watch", error);
  if (!lock.Take(*dbPath)) return Fail("watch", *dbPath + " is being recorded into by another watcher");
  if (const std::string error = ClaimHistory(db, *dbPath, file); !error.empty()) return Fail("watch", error);
  const int status = Watch(db, *dbPath, file, period, stops);
  // Left with no log beside it, the history can be read by those who may not
  // write its directory (a reader of a log must make its index file there).
  // Should a reader hold it just now, it stays in log mode, readable all the same.
  db.Execute("PRAGMA journal_mode = DELETE");
  return status;
}
