// The seat watcher with the user control file on GlusterFS: it sees what
// the other machine claims, and its own database must stay on a local disk.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "gluster/GlusterVolume.h"
#include "support/ScratchDir.h"
#include "support/StationProcess.h"

using gluster::FileOn;
using station::RunStation;

namespace {

// The watcher reads the file through machine 1's mount while the claim goes through machine 2's,
// so the seat can reach the history only by crossing between the two clients.
TEST(TwoMachines, TheWatcherSeesTheOtherMachineAndKeepsItsHistoryLocal) {
  SKIP_WITHOUT_GLUSTER();
  const std::string file = FileOn(1, "WATCHED.DAT");
  ASSERT_EQ(RunStation({"init", file}).status, 0);
  ASSERT_EQ(RunStation({"add", file, "1000", "1001"}).status, 0);

  const std::string shared = FileOn(1, "history.db");
  const station::StationRun refused = RunStation({"watch", file, "--db", shared});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("network or FUSE file system"), std::string::npos) << refused.err;
  // The refusal must come before the database is created, leaving nothing on the shared volume.
  EXPECT_FALSE(std::filesystem::exists(shared));

  const ScratchDir local("kvhistory");
  const std::string db = local.Path("history.db");
  const int none = open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t watcher = station::SpawnStation({"watch", file, "--db", db, "--every", "0.25"}, none, none, none);
  close(none);
  ASSERT_GE(watcher, 0);
  ASSERT_EQ(RunStation({"claim", FileOn(2, "WATCHED.DAT"), "BOB"}).status, 0);
  bool seen = false;
  // Polls for at most about 20 seconds, pausing 100 ms after each report, since the watcher
  // records the claim in its own time.
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       !seen && std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(std::chrono::milliseconds(100))) {
    seen = RunStation({"report", "--db", db, "--json"}).out.find(R"("user_id":"BOB")") != std::string::npos;
  }
  kill(watcher, SIGTERM);
  int status = 0;
  waitpid(watcher, &status, 0);
  EXPECT_TRUE(seen) << "the claim on machine 2 never reached the history";
  // SIGTERM must lead to an orderly exit with status 0; a watcher killed by the signal itself
  // would fail WIFEXITED.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
