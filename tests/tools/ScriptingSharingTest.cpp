// The scripting commands take part in the sharing protocol: summary, list
// and check open as the status listing does (read only, denying nothing),
// unlock as Unlock does (read and write, denying write).
#include "StationTest.h"

namespace {

TEST_F(StationTest, AHolderRefusesTheCommandsItsSharingModeRefuses) {
  struct Case {
    const char* access;
    const char* sharing;
    bool readsAllowed;   // summary, list --json, check
    bool unlockAllowed;
  };
  const Case cases[] = {
      {"rw", "deny-write", true, false},  // a workstation claiming a seat
      {"r", "deny-read", false, false},
      {"rw", "deny-none", true, false},   // unlock denies write to an open that writes
      {"r", "deny-none", true, true},
  };
  for (const Case& c : cases) {
    const std::string mode = std::string(c.access) + " " + c.sharing;
    Write({InUseRecord(1000, "ALICE"), FreeRecord(1001)});
    const std::vector<uint8_t> before = Bytes();
    station::StationHold holder(path, c.access, c.sharing);
    ASSERT_TRUE(holder.Held()) << mode;

    for (const std::vector<std::string>& args : {std::vector<std::string>{"summary", path}, {"list", path, "--json"},
                                                  {"check", path}}) {
      const StationRun run = RunStation(args);
      if (c.readsAllowed) {
        EXPECT_EQ(run.status, 0) << mode << " " << args[0] << ": " << run.err;
      } else {
        ExpectFailure(run, args[0] == "check" ? 3 : 1, mode + " " + args[0]);
        EXPECT_EQ(run.out, "") << mode << " " << args[0];
      }
    }
    const StationRun unlock = RunStation({"unlock", path, "1000"});
    if (c.unlockAllowed) {
      EXPECT_EQ(unlock.status, 0) << mode << ": " << unlock.err;
      EXPECT_NE(Bytes(), before) << mode;
    } else {
      ExpectFailure(unlock, 1, mode);
      EXPECT_EQ(Bytes(), before) << mode;
    }
    EXPECT_EQ(holder.Release(), 0) << mode;
  }
}

TEST_F(StationTest, TheScriptingCommandsHaveHelpAndUsageErrors) {
  const StationRun all = RunStation({"--help"});
  for (const char* command : {"summary", "list", "check", "unlock"}) {
    EXPECT_NE(all.out.find(std::string("  ") + command + " "), std::string::npos) << command;
    const StationRun help = RunStation({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_TRUE(help.out.starts_with(std::string("usage: kvstation ") + command + " FILE")) << help.out;
  }
  for (const std::vector<std::string>& args : {std::vector<std::string>{"summary"}, {"summary", path, "--jsn"},
                                                {"list", path, "json"}, {"unlock", path}}) {
    ExpectFailure(RunStation(args), 2, args[0]);
  }
}

}  // namespace
