// kvstation simulate as monitoring relies on it: its workstations release
// only the seats they still hold, and it fails only for real failures, not
// for a sharing refusal or a seat it could not get.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <thread>

#include "StationChild.h"
#include "UserFileFixture.h"
#include "support/ChildProcess.h"
#include "support/FaultyDisk.h"
#include "support/HostFaults.h"
#include "support/StationProcess.h"

namespace {

using station::RunStation;
using station::StationRun;
using SimulateTest = UserFileTest;

// Runs kvstation again while the workstation's own open refuses it.
StationRun RunWhenNotRefused(const std::vector<std::string>& args) {
  StationRun run = RunStation(args);
  for (int tries = 0; tries < 200 && run.err.find("refused by a sharing mode") != std::string::npos; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    run = RunStation(args);
  }
  return run;
}

// Meanwhile the administrator unlocked the workstation's seat and another
// workstation claimed it: the simulated one must leave it alone.
TEST_F(SimulateTest, AWorkstationReleasesOnlyTheSeatItStillHolds) {
  Write({FreeRecord(1)});
  StationChild simulator({"simulate", path, "1", "3"});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool claimed = false;
  while (!claimed && std::chrono::steady_clock::now() < deadline) {
    claimed = Bytes().size() == UserFileBytes({FreeRecord(1)}).size() && Bytes()[UserFileHeaderBytes] == 'S';
    if (!claimed) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(claimed) << "the workstation claimed no seat";
  ASSERT_EQ(RunWhenNotRefused({"unlock", path, "1"}).status, 0);
  ASSERT_EQ(RunWhenNotRefused({"claim", path, "OTHER", "1"}).status, 0);
  EXPECT_EQ(simulator.Wait(), 0) << simulator.Output();
  EXPECT_NE(simulator.Output().find("1 seats gone meanwhile"), std::string::npos) << simulator.Output();
  EXPECT_EQ(Bytes(), UserFileBytes({InUseRecord(1, "OTHER")}));
}

// Each run lasts 2 s: a workstation's first claim comes within 1.5 s.
TEST_F(SimulateTest, ExitsOneOnlyWhenAnOperationFailed) {
  // Every open refused by a holder's sharing mode, or no seat to be had: no failure.
  Write({FreeRecord(1)});
  {
    station::StationHold holder(path, "rw", "deny-all");
    ASSERT_TRUE(holder.Held());
    const StationRun refused = RunStation({"simulate", path, "2", "2"});
    EXPECT_EQ(refused.status, 0) << refused.out << refused.err;
    EXPECT_EQ(refused.out.find("claims: 0 succeeded, 0 refused"), std::string::npos) << refused.out;
  }
  Write({InUseRecord(1, "ANN")});
  const StationRun noSeat = RunStation({"simulate", path, "2", "2"});
  EXPECT_EQ(noSeat.status, 0) << noSeat.out << noSeat.err;

  // A file server whose writes fail.
  const std::string mountPoint = dir + "/disk";
  std::filesystem::create_directory(mountPoint);
  const child_process::ChildOutcome outcome = child_process::RunInChild([&] {
    faulty_disk::FaultyDisk disk;
    std::string why = host_faults::EnterPrivateMountNamespace();
    faulty_disk::Faults faults;
    faults.writeError = EIO;
    if (why.empty()) why = disk.Mount(mountPoint, "KVUSERS.DAT", UserFileBytes({FreeRecord(1)}), faults);
    if (!why.empty()) return why;
    const StationRun failed = RunStation({"simulate", mountPoint + "/KVUSERS.DAT", "2", "2"});
    EXPECT_EQ(failed.status, 1) << failed.out << failed.err;
    EXPECT_NE(failed.err.find("operations failed"), std::string::npos) << failed.err;
    return std::string();
  }, 30);
  if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
  EXPECT_TRUE(outcome.passed) << outcome.trouble;
}

// A file server that is gone is named as such, not as a general failure.
TEST_F(SimulateTest, AServerThatCannotBeReachedIsNamed) {
  struct Case {
    const char* name;
    faulty_disk::Faults faults;
    std::vector<std::string> command;  // FILE follows the first word
    std::string reason;
  };
  auto faults = [](int openError, int writeError) {
    faulty_disk::Faults f;
    f.openError = openError;
    f.writeError = writeError;
    return f;
  };
  const Case cases[] = {
      {"not connected", faults(ENOTCONN, 0), {"list"}, "transport endpoint is not connected"},
      {"timed out", faults(ETIMEDOUT, 0), {"claim", "BOB"}, "connection timed out"},
      {"an I/O error on a FUSE file system", faults(0, EIO), {"claim", "BOB"}, "input/output error"},
  };
  const std::string mountPoint = dir + "/disk";
  std::filesystem::create_directory(mountPoint);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const child_process::ChildOutcome outcome = child_process::RunInChild([&] {
      faulty_disk::FaultyDisk disk;
      std::string why = host_faults::EnterPrivateMountNamespace();
      if (why.empty()) why = disk.Mount(mountPoint, "KVUSERS.DAT", UserFileBytes({FreeRecord(1)}), c.faults);
      if (!why.empty()) return why;
      std::vector<std::string> args = c.command;
      args.insert(args.begin() + 1, mountPoint + "/KVUSERS.DAT");
      const StationRun run = RunStation(args);
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("the file server cannot be reached (" + c.reason + ")"), std::string::npos) << run.err;
      return std::string();
    }, 20);
    if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
    EXPECT_TRUE(outcome.passed) << outcome.trouble;
  }
}

}  // namespace
