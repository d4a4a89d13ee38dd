// The layout of the seat history (version HistoryVersion), as the manual gives it.
#include "History.h"

const char HistorySchema[] = R"sql(
CREATE TABLE watched (
  file TEXT NOT NULL               -- the user control file, an absolute path
);
CREATE TABLE timeline (
  since INTEGER NOT NULL,          -- the first sample that found this state
  until INTEGER NOT NULL,          -- the next sample that found another, or the latest sample
  seats INTEGER,                   -- counted records not deleted; NULL in a gap
  in_use INTEGER,
  free INTEGER,
  deleted INTEGER,
  gap TEXT                         -- why the file was not read; NULL when it was
);
CREATE INDEX timeline_since ON timeline (since);
CREATE TABLE holds (
  record INTEGER NOT NULL,         -- the record's index in the file, from 0
  serial INTEGER NOT NULL,
  user_id BLOB NOT NULL,           -- all 16 bytes
  since INTEGER NOT NULL,          -- the first sample that found it held
  last_seen INTEGER NOT NULL,      -- the latest sample that found it held
  until INTEGER                    -- the first sample that found it otherwise; NULL while held
);
CREATE INDEX holds_since ON holds (since);
CREATE INDEX holds_open ON holds (until) WHERE until IS NULL;
)sql";

const char NotWatchedGap[] = "not watched (no watcher ran)";
