// summary --prometheus: the counts as gauges of the text exposition format,
// and a file that cannot be used as a gauge of 0 rather than no output.
#include <filesystem>
#include <map>

#include "StationTest.h"

namespace {

// The gauges of a file labelled label, each with its help and type lines.
std::string Gauges(const std::string& label, const std::vector<std::pair<std::string, int>>& values) {
  const std::map<std::string, std::string> help = {
      {"kvusers_file_sound", "1 when kvusers can use the user control file, else 0."},
      {"kvusers_seats", "Seats installed: the counted records that are not deleted."},
      {"kvusers_seats_in_use", "Seats in use by a workstation."},
      {"kvusers_seats_free", "Seats free."},
      {"kvusers_records_deleted", "Counted records marked deleted."},
  };
  std::string text;
  for (const auto& [name, value] : values) {
    text += "# HELP " + name + " " + help.at(name) + "\n# TYPE " + name + " gauge\n" + name + "{file=\"" + label +
            "\"} " + std::to_string(value) + "\n";
  }
  return text;
}

TEST_F(StationTest, PrometheusGivesTheCountsAsGauges) {
  Write({InUseRecord(1000, "ALICE"), FreeRecord(1001), DeletedRecord(), InUseRecord(9, "BEYOND")}, 3);
  StationRun run = RunStation({"summary", path, "--prometheus"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, Gauges(path, {{"kvusers_file_sound", 1},
                                   {"kvusers_seats", 2},
                                   {"kvusers_seats_in_use", 1},
                                   {"kvusers_seats_free", 1},
                                   {"kvusers_records_deleted", 1}}));

  // A quote in the path is escaped in the label.
  const std::string odd = dir + "/a\"b";
  std::filesystem::create_directory(odd);
  std::filesystem::copy_file(path, odd + "/KVUSERS.DAT");
  run = RunStation({"summary", odd + "/KVUSERS.DAT", "--prometheus"});
  EXPECT_NE(run.out.find("kvusers_seats{file=\"" + dir + "/a\\\"b/KVUSERS.DAT\"} 2\n"), std::string::npos)
      << run.out;

  ExpectFailure(RunStation({"summary", path, "--prometheus", "--json"}), 2, "both");
}

// Only the gauge of soundness, 0, and the reason on standard error; the
// status stays 0 so that the job that writes the collector's file replaces
// the older one.
TEST_F(StationTest, PrometheusGivesAFileThatCannotBeUsedAsUnsound) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // none: no file
    const char* said;
  };
  const Case cases[] = {
      {"missing", {}, "file not found"},
      {"shorter than a head", {0x01, 0x0A}, "shorter than a head"},
      {"fewer records than counted", UserFileBytes({FreeRecord(1)}, 2), "fewer records"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(path);
    if (!c.bytes.empty()) WriteBytes(path, c.bytes);
    const StationRun run = RunStation({"summary", path, "--prometheus"});
    EXPECT_EQ(run.status, 0) << c.name;
    EXPECT_EQ(run.out, Gauges(path, {{"kvusers_file_sound", 0}})) << c.name;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << c.name << ": " << run.err;
  }
}

}  // namespace
