// DOS file handles against faults of the host, each in a child process: a
// file-size limit (RLIMIT_FSIZE), where a write past the limit must not end
// the process but stop short there, as at a full disk; and opens refused for
// reasons that the caller can tell apart.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/DosFilesFixture.h"
#include "platform/headless/Headless.h"
#include "support/ChildProcess.h"
#include "support/FaultyDisk.h"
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

// Every refused open answers access denied; what refused it is told apart as
// DOS's extended error does: another open's sharing mode, locking that is
// unavailable for the file (so no sharing mode can be kept), or neither.
TEST_F(FileFaults, RefusedOpensTellWhatRefusedThem) {
  const std::string host = Make("KVUSERS.DAT", "data");
  const std::string mountPoint = Path("disk");
  std::filesystem::create_directory(mountPoint);
  struct Case {
    const char* name;
    // In the child: names the file to open; "" or why it cannot be done here.
    std::function<std::string(faulty_disk::FaultyDisk& disk, std::string* file)> arrange;
    uint16_t mode, refusal;
  };
  auto locksFail = [&](int error) {
    return [&, error](faulty_disk::FaultyDisk& disk, std::string* file) {
      std::string why = host_faults::EnterPrivateMountNamespace();
      if (why.empty()) why = disk.Mount(mountPoint, "KVUSERS.DAT", {1, 2, 3}, {error, 0, 0});
      *file = mountPoint + "/KVUSERS.DAT";
      return why;
    };
  };
  const Case cases[] = {
      {"lock calls fail with ENOLCK", locksFail(ENOLCK), OpenRead | ShareDenyNone, DosSharingBufferExceeded},
      {"lock calls fail with EOPNOTSUPP", locksFail(EOPNOTSUPP), OpenReadWrite | ShareDenyWrite,
       DosSharingBufferExceeded},
      {"lock calls fail with EINVAL", locksFail(EINVAL), OpenRead | ShareCompat, DosSharingBufferExceeded},
      {"the mount keeps locks on the client",
       [&](faulty_disk::FaultyDisk& disk, std::string* file) {
         // Only a network or FUSE file system has its mount table read: a
         // FUSE disk of our own that the table calls sshfs.
         *file = mountPoint + "/KVUSERS.DAT";
         std::string why = host_faults::EnterPrivateMountNamespace();
         if (why.empty()) why = disk.Mount(mountPoint, "KVUSERS.DAT", {1, 2, 3}, {});
         return why.empty() ? host_faults::ShowMountInfo("36 1 " + host_faults::DeviceNumber(*file) + " / " +
                                                         mountPoint + " rw - fuse.sshfs host:/export rw\n")
                            : why;
       },
       OpenReadWrite | ShareDenyWrite, DosSharingBufferExceeded},
      {"another open denies writing",
       [&](faulty_disk::FaultyDisk&, std::string* file) {
         *file = host;
         int16_t holder = -1;
         return DosOpen(host.c_str(), OpenRead | ShareDenyWrite, &holder) == DosOk ? "" : "the holder was refused";
       },
       OpenReadWrite | ShareDenyNone, DosSharingViolation},
      {"no permission",
       [&](faulty_disk::FaultyDisk&, std::string* file) {
         *file = host;
         chmod(host.c_str(), 0);
         return host_faults::ObeyPermissionBits();
       },
       OpenRead | ShareDenyNone, DosOk},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const child_process::ChildOutcome outcome = child_process::RunInChild([&] {
      HeadlessStart(MachineConfig{});
      faulty_disk::FaultyDisk disk;
      std::string file;
      if (std::string why = c.arrange(disk, &file); !why.empty()) return why;
      int16_t handle = -1;
      EXPECT_EQ(DosOpen(file.c_str(), c.mode, &handle), DosAccessDenied);
      EXPECT_EQ(DosOpenRefusal(), c.refusal);
      return std::string();
    }, 20);
    chmod(host.c_str(), 0644);
    if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
    EXPECT_TRUE(outcome.passed) << outcome.trouble;
  }
}

}  // namespace
