// watch: the history it records matches what the workstations did, a
// restart neither loses nor doubles anything, and a file that cannot be read
// is a gap, never free seats.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "HistoryTest.h"

namespace {

using history::Now;
using history::Query;
using history::QueryInteger;
using history::Rows;
using history::Watcher;

// How late a sample may come on a loaded machine, beyond its period.
constexpr int64_t Slack = 750;

// The hold of one user ID: since, until ("NULL" while held), and how many
// holds the ID has.
struct Hold {
  int64_t since = -1, until = -1;
  size_t count = 0;
};
Hold HoldOf(const std::string& db, const std::string& userId) {
  std::string hex;
  for (size_t i = 0; i < UserIdBytes; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", i < userId.size() ? uint8_t(userId[i]) : 0);
    hex += digits;
  }
  const Rows rows =
      Query(db, "SELECT since, coalesce(until, -1) FROM holds WHERE hex(user_id) = '" + hex + "' ORDER BY since");
  Hold hold;
  hold.count = rows.size();
  if (!rows.empty()) {
    hold.since = std::stoll(rows[0][0]);
    hold.until = std::stoll(rows[0][1]);
  }
  return hold;
}

// A claim or release as a workstation makes it, retried while another open
// refuses it: the times just before and after the write.
std::pair<int64_t, int64_t> AsAWorkstation(const std::vector<std::string>& args) {
  for (;;) {
    const int64_t before = Now();
    const station::StationRun run = station::RunStation(args);
    if (run.status == 0) return {before, Now()};
    if (run.err.find("held by another open") == std::string::npos) {
      ADD_FAILURE() << run.err;
      return {before, Now()};
    }
  }
}
std::pair<int64_t, int64_t> Claim(const std::string& file, const std::string& userId, const std::string& serial) {
  return AsAWorkstation({"claim", file, userId, serial});
}
std::pair<int64_t, int64_t> Release(const std::string& file, const std::string& serial) {
  return AsAWorkstation({"release", file, serial});
}

// The timeline runs without a hole or an overlap: each state starts where
// the one before it ended.
void ExpectContiguous(const std::string& db) {
  const Rows rows = Query(db, "SELECT since, until FROM timeline ORDER BY since, rowid");
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][0], rows[i - 1][1]) << "row " << i;
}

TEST_F(HistoryTest, RecordsEachClaimAndReleaseOnceWithinASamplePeriod) {
  Write(FreeRecords(1000, 6));
  Watcher watcher(path, db, PeriodText, errors);
  ASSERT_TRUE(watcher.WaitForSample()) << watcher.Errors();

  // Four workstations churn for six seconds; ALICE takes the last seat in
  // the middle of it and gives it back after.
  station::StationRun churn;
  std::thread simulation([&] { churn = station::RunStation({"simulate", path, "4", "6"}); });
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const auto claimed = Claim(path, "ALICE", "1005");
  simulation.join();
  ASSERT_EQ(churn.status, 0) << churn.err;
  const auto released = Release(path, "1005");
  ASSERT_TRUE(watcher.WaitForSample());
  ASSERT_TRUE(watcher.WaitForSample());
  EXPECT_EQ(watcher.Stop(SIGTERM), 0) << watcher.Errors();

  // "claims: N succeeded, ..."
  const size_t told = churn.out.find("claims: ");
  ASSERT_NE(told, std::string::npos) << churn.out;
  const int64_t claims = std::stoll(churn.out.substr(told + 8));
  // Each workstation keeps a seat a second or more, except that its last
  // claim may come just before the end and be given back at once, between
  // two samples: so up to one hold a workstation may go unseen, none twice.
  const int64_t simHolds = QueryInteger(db, "SELECT count(*) FROM holds WHERE hex(substr(user_id, 1, 3)) = '53494D'");
  EXPECT_LE(simHolds, claims);
  EXPECT_GE(simHolds, claims - 4);
  // Every seat was given back, each hold on the record of its serial number.
  EXPECT_EQ(QueryInteger(db, "SELECT count(*) FROM holds WHERE until IS NULL"), 0);
  EXPECT_EQ(QueryInteger(db, "SELECT count(*) FROM holds WHERE serial != 1000 + record"), 0);

  const Hold alice = HoldOf(db, "ALICE");
  EXPECT_EQ(alice.count, 1u);
  EXPECT_GE(alice.since, claimed.first);
  EXPECT_LE(alice.since, claimed.second + Period + Slack);
  EXPECT_GE(alice.until, released.first);
  EXPECT_LE(alice.until, released.second + Period + Slack);

  // The counts agree with the holds (four workstations and ALICE at most,
  // never none while ALICE held her seat) and end with every seat free.
  EXPECT_LE(QueryInteger(db, "SELECT max(in_use) FROM timeline"), 5);
  EXPECT_EQ(QueryInteger(db, "SELECT count(*) FROM timeline WHERE gap IS NULL AND in_use = 0 AND since < " +
                                 std::to_string(alice.until) + " AND until > " + std::to_string(alice.since)),
            0);
  EXPECT_EQ(QueryInteger(db, "SELECT count(*) FROM timeline WHERE seats != 6 OR in_use + free != 6"), 0);
  EXPECT_EQ(QueryInteger(db, "SELECT in_use FROM timeline ORDER BY since DESC LIMIT 1"), 0);
  ExpectContiguous(db);
}

TEST_F(HistoryTest, ARestartLosesNothingAndDoublesNothing) {
  Write(FreeRecords(1000, 3));
  Claim(path, "ALICE", "1000");
  auto watcher = std::make_unique<Watcher>(path, db, PeriodText, errors);
  ASSERT_TRUE(watcher->WaitForSample()) << watcher->Errors();
  Claim(path, "BOB", "1001");
  ASSERT_TRUE(watcher->WaitForSample());
  const int64_t stopped = Now();
  EXPECT_EQ(watcher->Stop(SIGINT), 0) << watcher->Errors();
  // Everything seen was recorded before the end.
  EXPECT_EQ(HoldOf(db, "BOB").count, 1u);
  const int64_t lastSample = QueryInteger(db, "SELECT max(until) FROM timeline");
  EXPECT_GE(lastSample, stopped - Period - Slack);

  // While no watcher runs, BOB leaves and CAROL comes.
  Release(path, "1001");
  Claim(path, "CAROL", "1002");
  const int64_t restarted = Now();
  watcher = std::make_unique<Watcher>(path, db, PeriodText, errors);
  ASSERT_TRUE(watcher->WaitForSample()) << watcher->Errors();
  EXPECT_EQ(watcher->Stop(SIGTERM), 0) << watcher->Errors();

  const Hold alice = HoldOf(db, "ALICE"), bob = HoldOf(db, "BOB"), carol = HoldOf(db, "CAROL");
  EXPECT_EQ(alice.count, 1u);
  EXPECT_EQ(alice.until, -1);
  EXPECT_LT(alice.since, stopped);
  EXPECT_EQ(bob.count, 1u);
  EXPECT_GE(bob.until, restarted);
  EXPECT_EQ(carol.count, 1u);
  EXPECT_GE(carol.since, restarted);
  EXPECT_EQ(carol.until, -1);
  // The time without a watcher is one gap, from the last sample to the first of the restart.
  const Rows gaps = Query(db, "SELECT since, until, gap FROM timeline WHERE gap IS NOT NULL");
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_EQ(std::stoll(gaps[0][0]), lastSample);
  EXPECT_GE(std::stoll(gaps[0][1]), restarted);
  EXPECT_NE(gaps[0][2].find("not watched"), std::string::npos) << gaps[0][2];
  ExpectContiguous(db);
}

TEST_F(HistoryTest, AFileHeldDenyingReadIsAGapNotFreeSeats) {
  Write({InUseRecord(1000, "ALICE"), FreeRecord(1001)});
  Watcher watcher(path, db, PeriodText, errors);
  ASSERT_TRUE(watcher.WaitForSample()) << watcher.Errors();
  int64_t held = 0, letGo = 0;
  {
    station::StationHold hold(path, "rw", "deny-read");
    ASSERT_TRUE(hold.Held());
    held = Now();
    ASSERT_TRUE(watcher.WaitForSample());
    ASSERT_TRUE(watcher.WaitForSample());
    letGo = Now();
  }
  ASSERT_TRUE(watcher.WaitForSample());
  EXPECT_EQ(watcher.Stop(SIGTERM), 0) << watcher.Errors();

  const Rows gaps = Query(db, "SELECT since, until, gap FROM timeline WHERE gap IS NOT NULL");
  ASSERT_EQ(gaps.size(), 1u);
  EXPECT_GE(std::stoll(gaps[0][0]), held);
  EXPECT_LE(std::stoll(gaps[0][1]), letGo + Period + Slack);
  EXPECT_NE(gaps[0][2].find("refused by a sharing mode"), std::string::npos) << gaps[0][2];
  EXPECT_NE(watcher.Errors().find("recorded as a gap"), std::string::npos) << watcher.Errors();
  // Before and after the gap one seat of two was in use, and ALICE held it throughout.
  EXPECT_EQ(QueryInteger(db, "SELECT count(*) FROM timeline WHERE gap IS NULL AND (in_use != 1 OR seats != 2)"), 0);
  EXPECT_EQ(QueryInteger(db, "SELECT count(*) FROM timeline WHERE gap IS NULL"), 2);
  EXPECT_EQ(HoldOf(db, "ALICE").count, 1u);
  EXPECT_EQ(HoldOf(db, "ALICE").until, -1);
}

// A history no watcher writes is read by anyone who may read it, also
// without leave to write its directory, where a write-ahead log's reader
// would have to make its index file.
TEST_F(HistoryTest, AStoppedHistoryCanBeReadWithoutWritingItsDirectory) {
  if (geteuid() != 0 || std::system("command -v setpriv >/dev/null") != 0) {
    GTEST_SKIP() << "needs root and setpriv to read as another user";
  }
  Write({InUseRecord(1000, "ALICE")});
  Watcher watcher(path, db, PeriodText, errors);
  ASSERT_TRUE(watcher.WaitForSample()) << watcher.Errors();
  ASSERT_TRUE(watcher.WaitForSample());
  ASSERT_EQ(watcher.Stop(SIGTERM), 0);
  chmod(dir.c_str(), 0755);
  chmod(db.c_str(), 0644);
  const std::string report = "setpriv --reuid=65534 --regid=65534 --clear-groups " + station::StationProgram() +
                             " report --db '" + db + "' >/dev/null";
  EXPECT_EQ(std::system(report.c_str()), 0);
}

// SQL without its comments, its words separated by single blanks.
std::string Normalised(const std::string& sql) {
  std::string words, line;
  std::istringstream lines(sql);
  while (std::getline(lines, line)) {
    std::istringstream split(line.substr(0, line.find("--")));
    for (std::string word; split >> word;) words += (words.empty() ? "" : " ") + word;
  }
  return words;
}

// The layout the manual gives is the one the watcher makes.
TEST_F(HistoryTest, TheManualGivesTheLayoutOfTheHistory) {
  std::ifstream manual(KV_MANUAL);
  std::string text((std::istreambuf_iterator<char>(manual)), std::istreambuf_iterator<char>());
  for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
  const size_t start = text.find("CREATE TABLE watched");
  ASSERT_NE(start, std::string::npos);
  const std::string documented = Normalised(text.substr(start, text.find("\n.fi", start) - start));

  Write({FreeRecord(1000)});
  Watcher watcher(path, db, PeriodText, errors);
  ASSERT_TRUE(watcher.WaitForSample()) << watcher.Errors();
  ASSERT_EQ(watcher.Stop(SIGTERM), 0);
  std::string made;
  for (const auto& row : Query(db, "SELECT sql FROM sqlite_schema WHERE name NOT LIKE 'sqlite%' ORDER BY rowid")) {
    made += row[0] + ";\n";
  }
  EXPECT_EQ(Normalised(made), documented);
  EXPECT_EQ(QueryInteger(db, "PRAGMA user_version"), 1);
}

TEST_F(HistoryTest, WatchRefusesWhatItCannotRecordSafely) {
  Write({FreeRecord(1000)});
  Watcher watcher(path, db, PeriodText, errors);
  ASSERT_TRUE(watcher.WaitForSample()) << watcher.Errors();
  const std::string other = scratch.Make("OTHER.DAT", "\x01\x0A\x00\x00");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {{"watch", path, "--db", db}, 1, "another watcher"},
      {{"watch", path}, 2, "usage"},
      {{"watch", path, "--db", dir + "/new.db", "--every", "0"}, 2, "--every"},
      {{"watch", path, "--db", dir + "/new.db", "--every", "ten"}, 2, "--every"},
      {{"watch", path, "--db", dir + "/new.db", "--often"}, 2, "unknown option \"--often\""},
      {{"watch", path, "--db", dir + "/no/such/dir/h.db"}, 1, "cannot open"},
  };
  for (const Case& c : cases) {
    const station::StationRun run = station::RunStation(c.args);
    ExpectFailure(run, c.status, c.args.back());
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
  EXPECT_EQ(watcher.Stop(SIGTERM), 0);
  // A history is of one file.
  const station::StationRun run = station::RunStation({"watch", other, "--db", db});
  ExpectFailure(run, 1, "another file");
  EXPECT_NE(run.err.find("is the history of " + path), std::string::npos) << run.err;
}

}  // namespace
