// DOS file handles against a file-size limit (RLIMIT_FSIZE), in a child
// process started as the program starts: a write past the limit must not end
// the process but stop short there, as at a full disk.
#include <gtest/gtest.h>

#include <string>

#include "platform/DosFilesFixture.h"
#include "platform/Headless.h"
#include "support/ChildProcess.h"
#include "support/HostFaults.h"

namespace {

using FileFaults = DosFilesFixture;

TEST_F(FileFaults, WritesStopShortAtTheFileSizeLimit) {
  const std::string host = Make("DATA");
  const child_process::ChildOutcome outcome = child_process::RunInChild([&] {
    if (std::string why = host_faults::LimitFileSize(10); !why.empty()) return why;
    HeadlessStart(MachineConfig{});
    int16_t handle = -1;
    uint16_t done = 0;
    int32_t position = 0;
    EXPECT_EQ(DosOpen(host.c_str(), OpenReadWrite | ShareDenyWrite, &handle), DosOk);
    EXPECT_EQ(DosWrite(handle, "0123456789abcdef", 16, &done), DosOk);
    EXPECT_EQ(done, 10u) << "short, up to the limit";
    EXPECT_EQ(DosWrite(handle, "x", 1, &done), DosDiskFull);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(DosSeek(handle, 4, SeekStart, &position), DosOk);
    EXPECT_EQ(DosWrite(handle, "AB", 2, &done), DosOk);
    EXPECT_EQ(done, 2u) << "in place, below the limit";
    EXPECT_EQ(DosSeek(handle, 11, SeekStart, &position), DosOk);
    EXPECT_EQ(DosWrite(handle, "", 0, &done), DosDiskFull) << "no extension past the limit";
    EXPECT_EQ(DosSeek(handle, 10, SeekStart, &position), DosOk);
    EXPECT_EQ(DosWrite(handle, "", 0, &done), DosOk) << "up to it";
    EXPECT_EQ(DosClose(handle), DosOk);
    EXPECT_EQ(criticalErrors, 0) << "a full disk is no critical error";
    return std::string();
  });
  ASSERT_EQ(outcome.skipReason, "");
  EXPECT_TRUE(outcome.passed) << outcome.trouble;
  int16_t handle = -1;
  ASSERT_EQ(DosOpen(host.c_str(), OpenRead | ShareDenyNone, &handle), DosOk);
  EXPECT_EQ(ReadRest(handle), "0123AB6789");
  EXPECT_EQ(DosClose(handle), DosOk);
}

}  // namespace
