// Opening the seat history, and recording samples into it.
#include "History.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/files/FileSystems.h"

namespace {

// Whether the file system of path is a network or FUSE one; false when the
// path cannot be opened (it does not exist yet).
bool OnSharedFileSystem(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags | O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat status {};
  const bool shared = fstat(fd, &status) == 0 && FileSystemOf(fd, status.st_dev).shared;
  close(fd);
  return shared;
}

}  // namespace

std::string LocalDiskFault(const std::string& dbPath) {
  // SQLite's write-ahead log keeps its index in shared memory, which a
  // network or FUSE file system does not share between machines, and
  // such file systems' locks cannot be trusted to keep two writers apart.
  const std::filesystem::path path(dbPath);
  const std::string directory = path.has_parent_path() ? path.parent_path().string() : ".";
  if (OnSharedFileSystem(directory, O_DIRECTORY) || OnSharedFileSystem(dbPath, 0)) {
    return dbPath + " is on a network or FUSE file system; the history must be on a local disk";
  }
  return "";
}

std::string OpenHistory(SqlDatabase& db, const std::string& path, bool forWriting) {
  const int flags = forWriting ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY;
  if (std::string error = db.Open(path, flags | SQLITE_OPEN_NOMUTEX); !error.empty()) {
    return "cannot open " + path + ": " + error;
  }
  sqlite3_busy_timeout(db.Handle(), 5000);
  const std::optional<int64_t> version = db.QueryInteger("PRAGMA user_version");
  if (!version) return "cannot read " + path + ": " + db.Error();
  if (*version > HistoryVersion) {
    return path + " is a history of layout " + std::to_string(*version) + ", newer than this kvstation reads (" +
           std::to_string(HistoryVersion) + ")";
  }
  const std::optional<int64_t> tables = db.QueryInteger("SELECT count(*) FROM sqlite_schema");
  if (*version == 0 && (!forWriting || tables.value_or(1) != 0)) return path + " is not a seat history";
  if (!forWriting) return "";

  // Each sample commits; NORMAL leaves out the sync of every commit, which
  // in write-ahead mode loses at most the last samples at a power failure,
  // never the database.
  SqlStatement mode(db.Handle(), "PRAGMA journal_mode = WAL");
  if (!mode.Step() || mode.Text(0) != "wal") return "cannot use a write-ahead log for " + path + ": " + db.Error();
  mode.Run();
  const std::string create = std::string("BEGIN;") + HistorySchema + "PRAGMA user_version = " +
                             std::to_string(HistoryVersion) + "; COMMIT;";
  if (!db.Execute("PRAGMA synchronous = NORMAL") || (*version == 0 && !db.Execute(create.c_str()))) {
    return "cannot set up " + path + ": " + db.Error();
  }
  return "";
}

std::string WatchedFile(SqlDatabase& db) {
  SqlStatement query(db.Handle(), "SELECT file FROM watched");
  const std::string file = query.Step() ? query.Text(0) : "";
  query.Run();
  return file;
}

HistoryWriter::HistoryWriter(SqlDatabase& db)
    : db_(db),
      begin_(db.Handle(), "BEGIN IMMEDIATE"),
      commit_(db.Handle(), "COMMIT"),
      rollback_(db.Handle(), "ROLLBACK"),
      extend_(db.Handle(), "UPDATE timeline SET until = ?2 WHERE rowid = ?1"),
      insertRow_(db.Handle(),
                 "INSERT INTO timeline (since, until, seats, in_use, free, deleted, gap) VALUES (?, ?, ?, ?, ?, ?, ?)"),
      openHold_(db.Handle(),
                "INSERT INTO holds (record, serial, user_id, since, last_seen) VALUES (?1, ?2, ?3, ?4, ?4)"),
      closeHold_(db.Handle(), "UPDATE holds SET until = ?2 WHERE rowid = ?1"),
      seen_(db.Handle(), "UPDATE holds SET last_seen = ?1 WHERE until IS NULL") {
  // Where the last run left off: its latest state and the seats it saw held.
  SqlStatement last(db.Handle(),
                    "SELECT rowid, since, until, free, in_use, deleted, gap FROM timeline "
                    "ORDER BY since DESC, rowid DESC LIMIT 1");
  if (last.Step()) {
    const SeatCounts counts{unsigned(last.Integer(3)), unsigned(last.Integer(4)), unsigned(last.Integer(5))};
    current_ = {last.Integer(0), true, last.Null(6) ? "" : last.Text(6), counts, last.Integer(1), last.Integer(2)};
  }
  last.Run();
  SqlStatement open(db.Handle(), "SELECT rowid, record, user_id, serial FROM holds WHERE until IS NULL");
  while (open.Step()) {
    OpenHold hold{open.Integer(0), {}, SerialFromValue(int32_t(open.Integer(3)))};
    open.Blob(2, hold.userId, sizeof hold.userId);
    holds_[uint16_t(open.Integer(1))] = hold;
  }
}

bool HistoryWriter::Same(const SeatSample& sample) const {
  return current_.gap == sample.gap && (!sample.gap.empty() || current_.counts == sample.counts);
}

bool HistoryWriter::StartRow(Millis since, Millis until, const SeatSample* sample, const std::string& gap) {
  insertRow_.Bind(1, since).Bind(2, until);
  if (sample) {
    const SeatCounts& counts = sample->counts;
    insertRow_.Bind(3, int64_t{counts.Seats()}).Bind(4, int64_t{counts.inUse});
    insertRow_.Bind(5, int64_t{counts.free}).Bind(6, int64_t{counts.deleted}).BindNull(7);
  } else {
    insertRow_.BindNull(3).BindNull(4).BindNull(5).BindNull(6).Bind(7, gap);
  }
  if (!insertRow_.Run()) return false;
  current_ = {sqlite3_last_insert_rowid(db_.Handle()), false, gap, sample ? sample->counts : SeatCounts{}, since,
              until};
  return true;
}

bool HistoryWriter::RecordHolds(const SeatSample& sample, Millis at) {
  for (auto hold = holds_.begin(); hold != holds_.end();) {
    const auto found = sample.held.find(hold->first);
    const bool kept = found != sample.held.end() &&
                      std::memcmp(found->second.userId, hold->second.userId, UserIdBytes) == 0 &&
                      SameSerial(found->second.serial, hold->second.serial);
    if (kept) {
      ++hold;
      continue;
    }
    if (!closeHold_.Bind(1, hold->second.row).Bind(2, at).Run()) return false;
    hold = holds_.erase(hold);
  }
  for (const auto& [record, held] : sample.held) {
    if (holds_.count(record)) continue;
    openHold_.Bind(1, int64_t{record}).Bind(2, int64_t{SerialValue(held.serial)});
    if (!openHold_.BindBlob(3, held.userId, UserIdBytes).Bind(4, at).Run()) return false;
    OpenHold hold{sqlite3_last_insert_rowid(db_.Handle()), {}, held.serial};
    std::memcpy(hold.userId, held.userId, UserIdBytes);
    holds_[record] = hold;
  }
  return seen_.Bind(1, at).Run();
}

std::string HistoryWriter::Record(const SeatSample& sample, Millis at) {
  // A clock set back must not make the timeline run backwards.
  at = std::max(at, current_.until);
  const Current before = current_;
  const auto holdsBefore = holds_;
  bool recorded = begin_.Run();
  if (recorded && current_.resumed) {
    recorded = StartRow(current_.until, at, nullptr, NotWatchedGap);
  }
  if (recorded && current_.row != 0) recorded = extend_.Bind(1, current_.row).Bind(2, at).Run();
  if (recorded && current_.row != 0 && Same(sample)) {
    current_.until = at;
  } else if (recorded) {
    recorded = StartRow(at, at, sample.gap.empty() ? &sample : nullptr, sample.gap);
  }
  // A gap says nothing of the seats: they stay as last seen.
  if (recorded && sample.gap.empty()) recorded = RecordHolds(sample, at);
  if (recorded && commit_.Run()) return "";
  const std::string error = db_.Error();
  rollback_.Run();
  current_ = before;
  holds_ = holdsBefore;
  return error;
}
