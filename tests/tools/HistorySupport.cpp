// Running the watcher and reading its database for the history tests.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "HistoryTest.h"

namespace history {

// Runs the watcher as a child process and reads or rewrites the SQLite database it records into.
// Each query or change opens its own connection and closes it afterwards, so a test holds no lock
// between calls. A test constructs a Watcher, waits for a fresh sample, then stops it before
// replacing the recorded rows. Times are wall-clock milliseconds, which WaitForSample compares
// with the database's own.
int64_t Now() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

Rows Query(const std::string& db, const std::string& sql) {
  Rows rows;
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << db;
    sqlite3_close(handle);
    return rows;
  }
  // The watcher may be writing at this moment, so a locked database is retried for up to 5
  // seconds.
  sqlite3_busy_timeout(handle, 5000);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sql << ": " << sqlite3_errmsg(handle);
  }
  // After a failed prepare the statement is still null, so the loop is skipped and the result is
  // empty.
  while (statement && sqlite3_step(statement) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
      row.push_back(text ? text : "NULL");
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  sqlite3_close(handle);
  return rows;
}

int64_t QueryInteger(const std::string& db, const std::string& sql) {
  const Rows rows = Query(db, sql);
  // A count of 0 gives 0, while no row or a null gives -1.
  return rows.empty() || rows[0].empty() || rows[0][0] == "NULL" ? -1 : std::stoll(rows[0][0]);
}

void Execute(const std::string& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(handle);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::seconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    // Checked only after the condition fails, so the condition is tried at least once, even with a
    // deadline of zero.
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

Watcher::Watcher(const std::string& file, const std::string& db, const std::string& period,
                 const std::string& errors)
    : db_(db), errors_(errors) {
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  pid_ = station::SpawnStation({"watch", file, "--db", db, "--every", period}, in, err, err);
  close(in);
  close(err);
}

Watcher::~Watcher() {
  if (pid_ >= 0) Stop(SIGKILL);
}

bool Watcher::WaitForSample() const {
  const int64_t after = Now();
  // The order matters: Query records a test failure for a missing file or table, so both are
  // checked before timeline is read.
  return WaitUntil([&] {
    // The database and its tables appear before the first sample.
    return access(db_.c_str(), F_OK) == 0 &&
           QueryInteger(db_, "SELECT count(*) FROM sqlite_schema WHERE name = 'timeline'") == 1 &&
           QueryInteger(db_, "SELECT count(*) FROM timeline WHERE until > " + std::to_string(after)) > 0;
  });
}

int Watcher::Stop(int signal) {
  if (pid_ < 0) return -1;
  kill(pid_, signal);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  // Forgetting the reaped process keeps the destructor, or a second Stop, from signalling a reused
  // process ID.
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Watcher::Errors() const {
  std::ifstream file(errors_);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace history
