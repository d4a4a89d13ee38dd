// report: what the seat history says of a period, for people, for scripts
// (--json) and as a chart (--svg).
#include <cstdio>
#include <fstream>

#include "Json.h"
#include "Report.h"
#include "SafeText.h"
#include "Station.h"
#include "TimeText.h"

namespace {

constexpr const char* Usage =
    "usage: kvstation report --db PATH [--since WHEN] [--until WHEN] [--stuck-after DURATION] [--json] [--svg FILE]";
constexpr Millis DefaultStuckAfter = 12 * 3600 * 1000;
constexpr size_t ChartColumns = 800;

double Seconds(Millis span) { return double(span) / 1000; }

// The command that unlocks a stuck seat, ready to paste, or "" where the
// file's path or the user ID cannot be given safely on a command line (a
// control byte); --if-user takes the ID's text as well as its bytes.
std::string UnlockLine(const std::string& file, const StuckSeat& seat) {
  const std::string bytes = ShownUserId(seat.userId);
  const std::string userId = PlainText(bytes) && bytes.find('\\') == std::string::npos ? bytes : UserIdText(seat.userId);
  if (!PlainText(file) || !PlainText(userId)) return "";
  return "kvstation unlock " + ShellQuoted(file) + " " + std::to_string(seat.serial) + " --if-user " +
         ShellQuoted(userId);
}

void PrintBuckets(const char* title, const std::vector<Bucket>& buckets, const char* format) {
  std::printf("\n%-17s %5s %8s  %s\n", title, "peak", "average", "file read");
  for (const Bucket& bucket : buckets) {
    std::printf("%-17s %5lld %8.2f  %s\n", LocalTimeText(bucket.span.since, format).c_str(),
                static_cast<long long>(*bucket.peak), bucket.average, DurationText(bucket.watched).c_str());
  }
}

void PrintSpan(const Span& span, const std::string& after = "") {
  std::printf("  %s to %s  %s%s\n", LocalTimeText(span.since).c_str(), LocalTimeText(span.until).c_str(),
              DurationText(span.until - span.since).c_str(), after.c_str());
}

void PrintText(const HistoryReport& report) {
  const Span& period = report.period;
  std::printf("Seat history of %s\n", ShownPlain(report.file).c_str());
  std::printf("Period: %s to %s (%s), the file read for %s of it\n", LocalTimeText(period.since).c_str(),
              LocalTimeText(period.until).c_str(), DurationText(period.until - period.since).c_str(),
              DurationText(report.watched).c_str());
  std::printf("Seats installed: %lld\n", static_cast<long long>(report.seats));
  PrintBuckets("Per day", report.days, "%Y-%m-%d");
  PrintBuckets("Per hour", report.hours, "%Y-%m-%d %H:00");

  Millis taken = 0;
  for (const Span& span : report.allTaken) taken += span.until - span.since;
  if (report.allTaken.empty()) {
    std::printf("\nEvery seat taken: never\n");
  } else {
    std::printf("\nEvery seat taken (users were likely refused): %s in %zu stretch%s\n", DurationText(taken).c_str(),
                report.allTaken.size(), report.allTaken.size() == 1 ? "" : "es");
    for (const Span& span : report.allTaken) PrintSpan(span);
  }

  std::printf("\n%-18s %12s %6s\n", "Time held by", "held", "holds");
  for (const UserTime& user : report.users) {
    std::printf("  %-16s %12s %6lld\n", ShownUserId(user.userId).c_str(), DurationText(user.held).c_str(),
                static_cast<long long>(user.holds));
  }

  std::printf("\nHeld without a break for more than %s (candidates for Unlock):%s\n",
              DurationText(report.stuckAfter).c_str(), report.stuck.empty() ? " none" : "");
  for (const StuckSeat& seat : report.stuck) {
    std::printf("  serial %ld (record %lld) held by %s since %s, %s\n", static_cast<long>(seat.serial),
                static_cast<long long>(seat.record), ShownUserId(seat.userId).c_str(), LocalTimeText(seat.since).c_str(),
                DurationText(seat.lastSeen - seat.since).c_str());
    const std::string unlock = UnlockLine(report.file, seat);
    std::printf("    %s\n", unlock.empty() ? "(a control byte in the path or the user ID: unlock it in kvusers)"
                                          : unlock.c_str());
  }

  std::printf("\nGaps (the file not read):%s\n", report.gaps.empty() ? " none" : "");
  for (const Gap& gap : report.gaps) PrintSpan(gap.span, "  " + gap.reason);
}

void AddSpan(JsonWriter& json, const Span& span) {
  json.Key("since").String(IsoTimeText(span.since)).Key("until").String(IsoTimeText(span.until));
  json.Key("seconds").Fixed(Seconds(span.until - span.since), 3);
}

void AddBuckets(JsonWriter& json, const char* key, const std::vector<Bucket>& buckets) {
  json.Key(key).BeginArray();
  for (const Bucket& bucket : buckets) {
    json.BeginObject();
    AddSpan(json, bucket.span);
    json.Key("peak").Number(*bucket.peak).Key("average").Fixed(bucket.average, 3);
    json.Key("read_seconds").Fixed(Seconds(bucket.watched), 3).EndObject();
  }
  json.EndArray();
}

void PrintJson(const HistoryReport& report) {
  JsonWriter json;
  json.BeginObject().Key("file").String(ShownPlain(report.file));
  AddSpan(json, report.period);
  json.Key("read_seconds").Fixed(Seconds(report.watched), 3).Key("seats").Number(report.seats);
  AddBuckets(json, "days", report.days);
  AddBuckets(json, "hours", report.hours);
  json.Key("all_taken").BeginArray();
  for (const Span& span : report.allTaken) AddSpan(json.BeginObject(), span), json.EndObject();
  json.EndArray().Key("users").BeginArray();
  for (const UserTime& user : report.users) {
    AddUserId(json.BeginObject(), user.userId);
    json.Key("seconds").Fixed(Seconds(user.held), 3).Key("holds").Number(user.holds).EndObject();
  }
  json.EndArray().Key("stuck_after_seconds").Fixed(Seconds(report.stuckAfter), 3).Key("stuck").BeginArray();
  for (const StuckSeat& seat : report.stuck) {
    json.BeginObject().Key("record").Number(seat.record).Key("serial").Number(seat.serial);
    AddUserId(json, seat.userId);
    json.Key("since").String(IsoTimeText(seat.since)).Key("seconds").Fixed(Seconds(seat.lastSeen - seat.since), 3);
    const std::string unlock = UnlockLine(report.file, seat);
    unlock.empty() ? json.Key("unlock").Null() : json.Key("unlock").String(unlock);
    json.EndObject();
  }
  json.EndArray().Key("gaps").BeginArray();
  for (const Gap& gap : report.gaps) {
    AddSpan(json.BeginObject(), gap.span);
    json.Key("reason").String(gap.reason).EndObject();
  }
  json.EndArray().EndObject();
  std::puts(json.Text().c_str());
}

// The chart's columns: the period in ChartColumns equal stretches.
std::vector<Millis> ColumnEdges(const Span& period) {
  std::vector<Millis> edges;
  for (size_t i = 0; i <= ChartColumns; ++i) {
    edges.push_back(period.since + Millis(double(period.until - period.since) * double(i) / ChartColumns));
  }
  return edges;
}

// --since and --until, each defaulting to the end of what was recorded.
bool ParsePeriod(const Arguments& args, const Span& recorded, Span* period) {
  *period = recorded;
  const Millis now = NowMillis();
  const std::string* since = args.Value("--since");
  const std::string* until = args.Value("--until");
  return (!since || ParseWhen(*since, now, &period->since)) && (!until || ParseWhen(*until, now, &period->until));
}

}  // namespace

int RunReport(const Arguments& args) {
  const std::string* dbPath = args.Value("--db");
  const std::string* svgPath = args.Value("--svg");
  if (!dbPath || dbPath->empty() || (svgPath && svgPath->empty())) {
    return Fail("report", std::string(!dbPath || dbPath->empty() ? "missing --db PATH (" : "an empty --svg FILE (") +
                              Usage + ")", ExitUsage);
  }
  HistoryReport report;
  report.stuckAfter = DefaultStuckAfter;
  if (const std::string* stuck = args.Value("--stuck-after"); stuck && !ParseDuration(*stuck, &report.stuckAfter)) {
    return Fail("report", "--stuck-after takes a duration such as 12h, 90m or 1d", ExitUsage);
  }

  SqlDatabase db;
  if (const std::string error = OpenHistory(db, *dbPath, false); !error.empty()) return Fail("report", error);
  const std::optional<Span> recorded = RecordedSpan(db);
  if (!recorded || recorded->since == recorded->until) {
    return Fail("report", *dbPath + (recorded ? " holds a single sample so far" : " holds no samples yet"));
  }
  if (!ParsePeriod(args, *recorded, &report.period)) {
    return Fail("report", "WHEN is now, -DURATION (as -7d), YYYY-MM-DD or YYYY-MM-DD HH:MM[:SS]", ExitUsage);
  }
  if (report.period.since >= report.period.until) return Fail("report", "the period ends before it starts", ExitUsage);
  report.file = WatchedFile(db);
  if (const std::string error = LoadReport(db, &report); !error.empty()) {
    return Fail("report", "cannot read " + *dbPath + ": " + error);
  }

  args.Has("--json") ? PrintJson(report) : PrintText(report);
  if (svgPath) {
    std::vector<Bucket> columns;
    if (const std::string error = Aggregate(db, ColumnEdges(report.period), &columns); !error.empty()) {
      return Fail("report", "cannot read " + *dbPath + ": " + error);
    }
    std::ofstream svg(*svgPath, std::ios::binary | std::ios::trunc);
    svg << ChartSvg(report, columns);
    if (!svg.flush()) return Fail("report", "cannot write " + ShownText(*svgPath));
  }
  return ExitOk;
}
