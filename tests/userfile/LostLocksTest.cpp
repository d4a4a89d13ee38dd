// kvstation hold on a file server that has lost its locks (as after a
// restart) does not go on as if its sharing mode still refused anyone.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "StationChild.h"
#include "UserFileFixture.h"
#include "support/ChildProcess.h"
#include "support/FaultyDisk.h"
#include "support/HostFaults.h"

namespace {

using LostLocksTest = UserFileTest;

TEST_F(LostLocksTest, AHoldFailsOnceItsLocksAreGone) {
  const std::string mountPoint = dir + "/disk";
  std::filesystem::create_directory(mountPoint);
  const child_process::ChildOutcome outcome = child_process::RunInChild([&] {
    faulty_disk::FaultyDisk disk;
    std::string why = host_faults::EnterPrivateMountNamespace();
    if (why.empty()) why = disk.Mount(mountPoint, "KVUSERS.DAT", UserFileBytes({FreeRecord(1)}), {.locksLost = true});
    if (!why.empty()) return why;
    StationChild hold({"hold", mountPoint + "/KVUSERS.DAT", "rw", "deny-write", "60"});
    EXPECT_TRUE(hold.WaitForOutput("held\n")) << hold.Output();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!hold.Ended() && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(hold.Ended()) << "the hold went on without its locks";
    EXPECT_EQ(hold.Wait(), 1);
    return std::string();
  }, 40);
  if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
  EXPECT_TRUE(outcome.passed) << outcome.trouble;
}

}  // namespace
