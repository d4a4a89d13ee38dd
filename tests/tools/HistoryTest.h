// The seat history of kvstation watch and report: the watcher run as the
// real program on user control files in a temporary directory, its
// database read back with SQLite.
#pragma once
#include <sqlite3.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "StationTest.h"

namespace history {

using Clock = std::chrono::system_clock;

// Milliseconds since 1970, the history's times.
int64_t Now();

// Rows of a query, each column as text ("NULL" for a null).
using Rows = std::vector<std::vector<std::string>>;
Rows Query(const std::string& db, const std::string& sql);
// The one integer a query answers, or -1.
int64_t QueryInteger(const std::string& db, const std::string& sql);
// Statements that change the database.
void Execute(const std::string& db, const std::string& sql);

// Waits until condition holds or the deadline passes; whether it held.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds deadline = std::chrono::seconds(20));

// `kvstation watch FILE --db DB --every PERIOD` in the background, its
// standard error kept in a file.
class Watcher {
 public:
  Watcher(const std::string& file, const std::string& db, const std::string& period, const std::string& errors);
  ~Watcher();
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  // Waits for a sample taken after now; false when none came in time.
  bool WaitForSample() const;
  // Sends signal and waits for the end: the exit status, -1 if it did not exit.
  int Stop(int signal);
  std::string Errors() const;

 private:
  std::string db_, errors_;
  pid_t pid_ = -1;
};

}  // namespace history

class HistoryTest : public StationTest {
 protected:
  std::string db = dir + "/history.db";
  std::string errors = dir + "/watch-errors";
  static constexpr int64_t Period = 250;  // ms, the watcher's --every 0.25
  static constexpr const char* PeriodText = "0.25";
};
