// What `report` makes of the seat history: the figures of a period, worked
// out by SQLite from the recorded states, and their chart.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "History.h"

struct Span {
  Millis since, until;
};

// The seats in use over one stretch of time, from the states recorded in it.
struct Bucket {
  Span span;
  Millis watched = 0;        // how much of it the file was read
  std::optional<int64_t> peak;  // nothing when no state was recorded in it
  double average = 0;        // over the time watched
  int64_t seats = 0;         // the most seats installed in it
};

struct UserTime {
  uint8_t userId[16];
  Millis held;
  int64_t holds;
};

struct StuckSeat {
  int64_t record;
  int32_t serial;
  uint8_t userId[16];
  Millis since, lastSeen;
};

struct Gap {
  Span span;
  std::string reason;  // as ShownPlain gives it
};

struct HistoryReport {
  std::string file;
  Span period;
  Millis watched = 0;
  int64_t seats = 0;              // installed at the latest sample of the period
  std::vector<Bucket> days, hours;
  std::vector<Span> allTaken;     // every seat in use, no free one left
  std::vector<UserTime> users;    // longest first
  Millis stuckAfter = 0;
  std::vector<StuckSeat> stuck;   // held now, without a break, for longer than stuckAfter
  std::vector<Gap> gaps;          // time the file was not read, or not watched
};

// The recorded times of the whole history; nothing when it holds none.
std::optional<Span> RecordedSpan(SqlDatabase& db);
// Fills report for period (file and stuckAfter set by the caller); "" or what failed.
std::string LoadReport(SqlDatabase& db, HistoryReport* report);
// The seats in use over each stretch between consecutive edges, into
// *buckets; "" or what failed.
std::string Aggregate(SqlDatabase& db, const std::vector<Millis>& edges, std::vector<Bucket>* buckets);

// The chart of report as an SVG document: the seats in use over time against
// the seats installed, gaps left as gaps, in columns buckets.
std::string ChartSvg(const HistoryReport& report, const std::vector<Bucket>& columns);
