// report: the figures of a known history, the unlock lines it offers, the
// chart as a document a renderer draws, and what it refuses.
#include <png.h>
#include <stdlib.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "HistoryTest.h"
#include "support/ProgramRun.h"
#include "support/StationProcess.h"

namespace {

using history::Execute;
using history::Watcher;

constexpr int64_t Minute = 60000, Hour = 60 * Minute;

// The output of a shell command line.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string HexOf(const std::string& userId) {
  std::string hex;
  for (size_t i = 0; i < UserIdBytes; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", i < userId.size() ? uint8_t(userId[i]) : 0);
    hex += digits;
  }
  return hex;
}

// A history of two hours from 2026-12-30 10:00 UTC on a file of three seats,
// recorded by the real watcher (so that its layout is the program's) and then
// replaced by a known one:
//   10:00-10:30  1 in use (O'BRIEN, who never leaves)
//   10:30-10:45  3 in use: every seat taken (ALICE and CAROL come)
//   10:45-10:50  a gap: the file could not be read (its reason with an escape
//                sequence, as a damaged database might hold)
//   10:50-11:10  2 in use (ALICE again)
//   11:10-24:00  1 in use
class ReportTest : public HistoryTest {
 protected:
  void SetUp() override {
    HistoryTest::SetUp();
    if (const char* zone = getenv("TZ")) savedZone = zone;
    setenv("TZ", "UTC", 1);
    tzset();
    Write({InUseRecord(1000, "ALICE"), InUseRecord(1001, "O'BRIEN"), FreeRecord(1002)});
    Watcher watcher(path, db, PeriodText, errors);
    ASSERT_TRUE(watcher.WaitForSample()) << watcher.Errors();
    ASSERT_EQ(watcher.Stop(SIGTERM), 0);
    std::tm start{};
    start.tm_year = 126, start.tm_mon = 11, start.tm_mday = 30, start.tm_hour = 10;
    t0 = int64_t(timegm(&start)) * 1000;
    std::string sql = "DELETE FROM timeline; DELETE FROM holds;";
    const auto at = [&](int64_t minutes) { return std::to_string(t0 + minutes * Minute); };
    const auto state = [&](int64_t from, int64_t to, int inUse) {
      sql += "INSERT INTO timeline VALUES (" + at(from) + ", " + at(to) + ", 3, " + std::to_string(inUse) + ", " +
             std::to_string(3 - inUse) + ", 0, NULL);";
    };
    const auto hold = [&](int record, const std::string& userId, int64_t from, int64_t to, bool ended) {
      sql += "INSERT INTO holds VALUES (" + std::to_string(record) + ", " + std::to_string(1000 + record) + ", X'" +
             HexOf(userId) + "', " + at(from) + ", " + at(to) + ", " + (ended ? at(to) : "NULL") + ");";
    };
    state(0, 30, 1);
    state(30, 45, 3);
    sql += "INSERT INTO timeline VALUES (" + at(45) + ", " + at(50) + ", NULL, NULL, NULL, NULL, 'cannot open: x' || char(27) || '[2J');";
    state(50, 70, 2);
    state(70, 14 * 60, 1);
    hold(1, "O'BRIEN", 0, 14 * 60, false);
    hold(0, "ALICE", 30, 45, true);
    hold(2, "CAROL", 30, 45, true);
    hold(0, "ALICE", 50, 70, true);
    Execute(db, sql);
  }
  void TearDown() override {
    savedZone ? setenv("TZ", savedZone->c_str(), 1) : unsetenv("TZ");
    tzset();
  }

  station::StationRun Report(std::vector<std::string> more) const {
    std::vector<std::string> args = {"report", "--db", db, "--since", "2026-12-30 10:00", "--until", "2026-12-30T12:00"};
    args.insert(args.end(), more.begin(), more.end());
    return station::RunStation(args);
  }

  int64_t t0 = 0;
  std::optional<std::string> savedZone;
};

TEST_F(ReportTest, GivesPeaksAveragesAndTimesOfAKnownHistory) {
  const station::StationRun run = Report({"--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const char* expected[] = {
      R"({"file":")",
      R"(","since":"2026-12-30T10:00:00+00:00","until":"2026-12-30T12:00:00+00:00","seconds":7200.000,)"
      R"("read_seconds":6900.000,"seats":3,)",
      // 30 min of 1, 15 of 3 and 10 of 2 over the 55 min read; then 10 min of 2 and 50 of 1.
      R"("days":[{"since":"2026-12-30T10:00:00+00:00","until":"2026-12-30T12:00:00+00:00","seconds":7200.000,)"
      R"("peak":3,"average":1.435,"read_seconds":6900.000}],)",
      R"("hours":[{"since":"2026-12-30T10:00:00+00:00","until":"2026-12-30T11:00:00+00:00","seconds":3600.000,)"
      R"("peak":3,"average":1.727,"read_seconds":3300.000},)"
      R"({"since":"2026-12-30T11:00:00+00:00","until":"2026-12-30T12:00:00+00:00","seconds":3600.000,)"
      R"("peak":2,"average":1.167,"read_seconds":3600.000}],)",
      R"("all_taken":[{"since":"2026-12-30T10:30:00+00:00","until":"2026-12-30T10:45:00+00:00","seconds":900.000}],)",
      // Time held within the period, longest first.
      R"("users":[{"user_id":"O'BRIEN","user_id_hex":"4f27425249454e000000000000000000","seconds":7200.000,"holds":1},)"
      R"({"user_id":"ALICE","user_id_hex":"414c4943450000000000000000000000","seconds":2100.000,"holds":2},)"
      R"({"user_id":"CAROL","user_id_hex":"4341524f4c0000000000000000000000","seconds":900.000,"holds":1}],)",
      R"("stuck_after_seconds":43200.000,"stuck":[{"record":1,"serial":1001,"user_id":"O'BRIEN",)",
      R"("since":"2026-12-30T10:00:00+00:00","seconds":50400.000,"unlock":"kvstation unlock ')",
      R"(' 1001 --if-user 'O'\\''BRIEN'"}],)",
      R"("gaps":[{"since":"2026-12-30T10:45:00+00:00","until":"2026-12-30T10:50:00+00:00","seconds":300.000,)"
      // A control byte in the database reaches no terminal.
      R"("reason":"cannot open: x\\x1B[2J"}]})",
  };
  size_t at = 0;
  for (const char* part : expected) {
    const size_t found = run.out.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing, after offset " << at << ": " << part << "\nin: " << run.out;
    at = found + std::strlen(part);
  }

  // Held 14 h, but not past a stuck limit of a day: no candidate then.
  const station::StationRun day = Report({"--json", "--stuck-after", "1d"});
  EXPECT_NE(day.out.find(R"("stuck":[])"), std::string::npos) << day.out;
}

// The hour from 02:00 comes twice when the clocks go back: the report's
// hours pass it rather than stopping there. Under a time limit, since a
// report that never leaves that hour never ends.
TEST_F(ReportTest, HoursPassTheHourThatRepeatsWhenTheClocksGoBack) {
  const ProgramRun run = RunProgram({"/usr/bin/timeout", "10", station::StationProgram(), "report", "--db", db,
                                     "--since", "2026-10-25 00:00", "--until", "2026-10-25 06:00", "--json"},
                                    [] { return setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1) == 0; });
  ASSERT_EQ(run.status, 0) << run.out;
  // Six hours on the clock, seven in all.
  EXPECT_NE(run.out.find(R"("seconds":25200.000)"), std::string::npos) << run.out;
}

// The unlock line, pasted into a shell, frees the seat still held, also for
// a user ID with a quote in it.
TEST_F(ReportTest, TheUnlockLineOfAStuckSeatWorksInAShell) {
  const station::StationRun run = Report({});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("Every seat taken (users were likely refused): 15m00s in 1 stretch\n"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("  serial 1001 (record 1) held by O'BRIEN since 2026-12-30 10:00:00, 14h00m\n"),
            std::string::npos)
      << run.out;
  const size_t line = run.out.find("    kvstation unlock ");
  ASSERT_NE(line, std::string::npos) << run.out;
  const std::string unlock = run.out.substr(line + 4, run.out.find('\n', line) - line - 4);
  EXPECT_EQ(std::system(("PATH=" KV_BUILD_DIR ":$PATH; " + unlock).c_str()), 0) << unlock;
  EXPECT_EQ(Bytes(), UserFileBytes({InUseRecord(1000, "ALICE"), FreeRecord(1001), FreeRecord(1002)}));
}

// The pixels of a PNG file as RGBA, empty when it cannot be read.
std::vector<uint8_t> Pixels(const std::string& file, uint32_t* width) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> pixels;
  if (!png_image_begin_read_from_file(&image, file.c_str())) return pixels;
  image.format = PNG_FORMAT_RGBA;
  pixels.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
  *width = image.width;
  return pixels;
}

TEST_F(ReportTest, TheChartIsAnSvgDocumentThatARendererDraws) {
  const std::string chart = dir + "/chart.svg", png = dir + "/chart.png";
  ASSERT_EQ(Report({"--svg", chart}).status, 0);
  // Well-formed XML, with its title, axes, and the line broken by the gap.
  ASSERT_EQ(Output("xmllint --noout '" + chart + "' 2>&1 && echo ok"), "ok\n");
  const auto xpath = [&](const std::string& expression) {
    std::string value = Output("xmllint --xpath \"" + expression + "\" '" + chart + "' 2>/dev/null");
    if (value.ends_with('\n')) value.pop_back();
    return value;
  };
  EXPECT_EQ(xpath("count(//*[local-name()='polyline'][@class='in-use'])"), "2");
  EXPECT_EQ(xpath("count(//*[local-name()='rect'][@class='gap'])"), "1");
  EXPECT_EQ(xpath("string(//*[local-name()='svg']/*[local-name()='text'][1])"), "Seats in use: " + path);
  EXPECT_EQ(xpath("string(//*[local-name()='svg']/*[local-name()='text'][2])"),
            "2026-12-30 10:00:00 to 2026-12-30 12:00:00 (local time)");
  // Ticks of the counts 0 to 4 and of the times every 15 minutes.
  EXPECT_EQ(xpath("count(//*[local-name()='text'][.='4'])"), "1");
  EXPECT_EQ(xpath("count(//*[local-name()='text'][.='10:15'])"), "1");

  ASSERT_EQ(Output("rsvg-convert -o '" + png + "' '" + chart + "' 2>&1 && echo ok"), "ok\n");
  uint32_t width = 0;
  const std::vector<uint8_t> pixels = Pixels(png, &width);
  ASSERT_FALSE(pixels.empty());
  EXPECT_GE(width, 900u);
  // Not blank: dark text and axes, and the blue of the seats in use.
  size_t dark = 0, blue = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const uint8_t r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
    dark += r < 100 && g < 100 && b < 100;
    blue += b > 150 && r < 80 && g < 130;
  }
  EXPECT_GT(dark, 2000u);
  EXPECT_GT(blue, 1000u);
}

TEST_F(ReportTest, RefusesWhatItCannotReport) {
  const std::string notHistory = scratch.Make("notes.txt", "not a database at all, just some text to read");
  const std::string empty = dir + "/empty.db";
  Execute(empty, "CREATE TABLE t (x)");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* said;
  };
  const Case cases[] = {
      {{"report"}, 2, "usage"},
      {{"report", "--db", db, "extra"}, 2, "usage"},
      {{"report", "--db", db, "--since", "yesterday"}, 2, "WHEN"},
      {{"report", "--db", db, "--since", "2026-13-01"}, 2, "WHEN"},
      {{"report", "--db", db, "--since", "now", "--until", "-1d"}, 2, "ends before it starts"},
      {{"report", "--db", db, "--stuck-after", "12x"}, 2, "--stuck-after"},
      {{"report", "--db", db, "--svg"}, 2, "needs a value"},
      {{"report", "--db", dir + "/none.db"}, 1, "cannot open"},
      {{"report", "--db", notHistory}, 1, "cannot read"},
      {{"report", "--db", empty}, 1, "not a seat history"},
      {{"report", "--db", db, "--svg", dir + "/no/such/dir/chart.svg"}, 1, "cannot write"},
  };
  for (const Case& c : cases) {
    const station::StationRun run = station::RunStation(c.args);
    ExpectFailure(run, c.status, c.args.back());
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.args.back() << ": " << run.err;
  }
}

}  // namespace
