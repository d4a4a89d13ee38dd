// kvstation's command line as Unix tools take one: options before or after
// the operands, "--" ending them, usage errors that name the word refused.
#include <cstdio>

#include "StationTest.h"

namespace {

TEST_F(StationTest, OptionsMayComeBeforeOrAfterTheOperands) {
  Write({InUseRecord(1000, "ALICE"), FreeRecord(-5)});
  const StationRun expected = RunStation({"summary", path, "--json"});
  ASSERT_EQ(expected.status, 0) << expected.err;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"summary", "--json", path},
                                               {"summary", "--json", "--", path}}) {
    const StationRun run = RunStation(args);
    EXPECT_EQ(run.status, 0) << args[1] << ": " << run.err;
    EXPECT_EQ(run.out, expected.out) << args[1];
  }
  // A value after its option in either form; a minus before a digit is a
  // negative serial number, and after "--" anything is an operand.
  EXPECT_EQ(RunStation({"unlock", "--if-user", "ALICE", path, "1000"}).status, 0);
  EXPECT_EQ(RunStation({"claim", path, "--", "-BOB", "-5"}).out, "-5\n");
  EXPECT_EQ(RunStation({"unlock", path, "--if-user=-BOB", "-5"}).status, 0);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1000), FreeRecord(-5)}));
  const StationRun named = RunStation({"list", "--", "--json"});
  ExpectFailure(named, 1, "a file named --json");
  EXPECT_NE(named.err.find("cannot open --json"), std::string::npos) << named.err;
}

TEST_F(StationTest, UsageErrorsNameTheWordRefused) {
  Write({FreeRecord(1000)});
  struct Case {
    std::vector<std::string> args;
    std::string named;  // in the error line
  };
  const Case cases[] = {
      {{"list", path, "--bogus"}, "\"--bogus\""},
      {{"list", "-j", path}, "\"-j\""},
      {{"list", path, "--json=yes"}, "--json takes no value"},
      {{"list", path, "--json", "--json"}, "--json given twice"},
      {{"list", path, "extra"}, "\"extra\""},
      {{"list"}, "missing FILE"},
      {{"unlock", path, "1000", "--if-user"}, "--if-user needs a value"},
      {{"unlock", "--if-user", "X", path}, "missing SERIAL"},
      {{"unlock", path, "x1000"}, "\"x1000\""},
      {{"frobnicate"}, "\"frobnicate\""},
  };
  for (const Case& c : cases) {
    const StationRun run = RunStation(c.args);
    ExpectFailure(run, 2, c.named);
    EXPECT_NE(run.err.find(c.named), std::string::npos) << run.err;
  }
}

TEST_F(StationTest, VersionIsTheOneKvusersPrints) {
  const StationRun station = RunStation({"--version"});
  ASSERT_EQ(station.status, 0) << station.err;
  FILE* program = popen(KV_BUILD_DIR "/kvusers --version", "r");
  ASSERT_NE(program, nullptr);
  char line[64] = {};
  ASSERT_NE(std::fgets(line, sizeof line, program), nullptr);
  EXPECT_EQ(pclose(program), 0);
  const std::string kvusers = line;
  ASSERT_TRUE(kvusers.starts_with("kvusers ")) << kvusers;
  EXPECT_EQ(station.out, "kvstation " + kvusers.substr(8));
}

}  // namespace
