// The seat history that `watch` records and `report` reads: an SQLite
// database of samples of the user control file, its layout versioned.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Sql.h"
#include "Station.h"
#include "userfile/UserFile.h"

// Times are milliseconds since 1970-01-01 00:00 UTC.
using Millis = int64_t;

// The layout of the database, as PRAGMA user_version; a later layout is
// refused rather than misread.
constexpr int HistoryVersion = 1;
extern const char HistorySchema[];

// What one sample of the file found: the counts and the seats in use, or
// why the file could not be read.
struct SeatSample {
  std::string gap;  // "" when the file was read
  SeatCounts counts;
  struct Held {
    uint8_t userId[16];
    SerialNumber serial;
  };
  std::map<uint16_t, Held> held;  // by record index
};

// Reads hostPath as the status display does: read only, denying nothing,
// one open and one read, the file never kept open. The seats are the
// counted records that are not deleted.
SeatSample TakeSample(const std::string& hostPath);

// "" when the database's directory is on a local file system, else why it
// must not hold the database.
std::string LocalDiskFault(const std::string& dbPath);

// Opens (and for watch creates) the database and checks its layout
// version; "" or what failed.
std::string OpenHistory(SqlDatabase& db, const std::string& path, bool forWriting);

// The path of the user control file the database records, "" when none yet.
std::string WatchedFile(SqlDatabase& db);

// Writes samples into the history, each in one transaction.
class HistoryWriter {
 public:
  // After OpenHistory for writing: goes on from the latest state recorded.
  explicit HistoryWriter(SqlDatabase& db);
  // "" or what failed. On the first call after a restart the time the
  // watcher did not run is recorded as a gap.
  std::string Record(const SeatSample& sample, Millis at);

 private:
  struct Current {
    int64_t row = 0;  // 0: no row yet
    bool resumed = false;
    std::string gap;
    SeatCounts counts;
    Millis since = 0, until = 0;
  };
  struct OpenHold {
    int64_t row;
    uint8_t userId[16];
    SerialNumber serial;
  };
  bool Same(const SeatSample& sample) const;
  bool StartRow(Millis since, Millis until, const SeatSample* sample, const std::string& gap);
  bool RecordHolds(const SeatSample& sample, Millis at);

  SqlDatabase& db_;
  Current current_;
  std::map<uint16_t, OpenHold> holds_;  // by record index
  SqlStatement begin_, commit_, rollback_, extend_, insertRow_, openHold_, closeHold_, seen_;
};

// A gap of the timeline that stands for the time no watcher ran.
extern const char NotWatchedGap[];
