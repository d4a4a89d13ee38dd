// The figures of a report, each worked out by SQLite from the recorded
// states rather than from every sample.
#include <cstring>

#include "Report.h"
#include "SafeText.h"
#include "TimeText.h"

namespace {

// The rows of timeline that overlap [?1, ?2): a row starts at most ?3 (the
// longest row) before it, which keeps the search on the index of since.
// A row of no length (the latest state, seen once) counts for the peak.
constexpr char BucketQuery[] =
    "SELECT max(in_use), max(seats), total((min(until, ?2) - max(since, ?1)) * in_use), "
    "total(min(until, ?2) - max(since, ?1)) FROM timeline "
    "WHERE gap IS NULL AND since >= ?1 - ?3 AND since < ?2 AND (until > ?1 OR since >= ?1)";

constexpr char AllTakenQuery[] =
    "SELECT max(since, ?1), min(until, ?2) FROM timeline "
    "WHERE gap IS NULL AND seats > 0 AND free = 0 AND since < ?2 AND until > ?1 ORDER BY since";

constexpr char UsersQuery[] =
    "SELECT user_id, total(min(coalesce(until, last_seen), ?2) - max(since, ?1)) AS held, count(*) FROM holds "
    "WHERE since < ?2 AND coalesce(until, last_seen) > ?1 GROUP BY user_id ORDER BY held DESC, user_id";

constexpr char StuckQuery[] =
    "SELECT record, serial, user_id, since, last_seen FROM holds "
    "WHERE until IS NULL AND last_seen - since > ?1 ORDER BY since, record";

constexpr char GapsQuery[] =
    "SELECT max(since, ?1), min(until, ?2), gap FROM timeline "
    "WHERE gap IS NOT NULL AND since < ?2 AND until > ?1 ORDER BY since";

constexpr char SeatsQuery[] =
    "SELECT seats FROM timeline WHERE gap IS NULL AND since <= ?1 ORDER BY since DESC LIMIT 1";

// Edges from the start of the hour or day that holds the period's start
// to the period's end, the first and last clipped to the period.
template <typename Start, typename Next>
std::vector<Millis> Edges(const Span& period, Start start, Next next) {
  std::vector<Millis> edges = {period.since};
  for (Millis edge = next(start(period.since)); edge < period.until; edge = next(edge)) edges.push_back(edge);
  edges.push_back(period.until);
  return edges;
}

// The buckets in which something was recorded.
std::vector<Bucket> Recorded(std::vector<Bucket> buckets) {
  std::erase_if(buckets, [](const Bucket& bucket) { return !bucket.peak; });
  return buckets;
}

}  // namespace

std::optional<Span> RecordedSpan(SqlDatabase& db) {
  SqlStatement query(db.Handle(), "SELECT min(since), max(until) FROM timeline");
  std::optional<Span> span;
  if (query.Step() && !query.Null(0)) span = Span{query.Integer(0), query.Integer(1)};
  query.Run();
  return span;
}

std::string Aggregate(SqlDatabase& db, const std::vector<Millis>& edges, std::vector<Bucket>* buckets) {
  // Nothing when the history is empty; a failure shows in the queries below.
  const Millis longest = db.QueryInteger("SELECT max(until - since) FROM timeline").value_or(0);
  SqlStatement query(db.Handle(), BucketQuery);
  buckets->clear();
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    Bucket bucket;
    bucket.span = {edges[i], edges[i + 1]};
    if (query.Bind(1, edges[i]).Bind(2, edges[i + 1]).Bind(3, longest).Step() && !query.Null(0)) {
      bucket.peak = query.Integer(0);
      bucket.seats = query.Integer(1);
      bucket.watched = Millis(query.Real(3));
      bucket.average = bucket.watched > 0 ? query.Real(2) / double(bucket.watched) : double(*bucket.peak);
    }
    if (!query.Run() || !query.Prepared()) return db.Error();
    buckets->push_back(bucket);
  }
  return "";
}

std::string LoadReport(SqlDatabase& db, HistoryReport* report) {
  const Span period = report->period;
  std::vector<Bucket> whole;
  std::string error = Aggregate(db, {period.since, period.until}, &whole);
  if (error.empty()) error = Aggregate(db, Edges(period, DayStart, NextDay), &report->days);
  if (error.empty()) error = Aggregate(db, Edges(period, HourStart, NextHour), &report->hours);
  if (!error.empty()) return error;
  report->watched = whole[0].watched;
  report->days = Recorded(std::move(report->days));
  report->hours = Recorded(std::move(report->hours));

  SqlStatement seats(db.Handle(), SeatsQuery);
  if (seats.Bind(1, period.until).Step()) report->seats = seats.Integer(0);
  if (!seats.Run() || !seats.Prepared()) return db.Error();

  SqlStatement taken(db.Handle(), AllTakenQuery);
  for (taken.Bind(1, period.since).Bind(2, period.until); taken.Step();) {
    const Span span{taken.Integer(0), taken.Integer(1)};
    // States that differ only in what is not free (a deletion) make one stretch.
    if (!report->allTaken.empty() && report->allTaken.back().until == span.since) {
      report->allTaken.back().until = span.until;
    } else {
      report->allTaken.push_back(span);
    }
  }

  SqlStatement users(db.Handle(), UsersQuery);
  for (users.Bind(1, period.since).Bind(2, period.until); users.Step();) {
    UserTime user{{}, Millis(users.Real(1)), users.Integer(2)};
    users.Blob(0, user.userId, sizeof user.userId);
    report->users.push_back(user);
  }

  SqlStatement stuck(db.Handle(), StuckQuery);
  for (stuck.Bind(1, report->stuckAfter); stuck.Step();) {
    StuckSeat seat{stuck.Integer(0), int32_t(stuck.Integer(1)), {}, stuck.Integer(3), stuck.Integer(4)};
    stuck.Blob(2, seat.userId, sizeof seat.userId);
    report->stuck.push_back(seat);
  }

  SqlStatement gaps(db.Handle(), GapsQuery);
  for (gaps.Bind(1, period.since).Bind(2, period.until); gaps.Step();) {
    // The reason goes to terminals and documents: nothing in the file may control them.
    report->gaps.push_back({{gaps.Integer(0), gaps.Integer(1)}, ShownPlain(gaps.Text(2))});
  }
  for (const SqlStatement* query : {&taken, &users, &stuck, &gaps}) {
    if (query->Failed() || !query->Prepared()) return db.Error();
  }
  return "";
}
