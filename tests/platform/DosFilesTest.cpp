// DOS file handles over real files: reads, writes, seeks, text mode, the
// entries that do not count as files, and the errors each call returns.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/DosFilesFixture.h"
#include "support/ChildProcess.h"
#include "support/Watchdog.h"

namespace {

using DosFiles = DosFilesFixture;

std::string Contents(const std::string& host) {
  std::ifstream in(host, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(DosFiles, WriteSeekReadBackUntranslated) {
  std::string host = Make("DATA", std::string("\x01\x0A\x00\x00", 4));
  int16_t handle = -1;
  ASSERT_EQ(DosOpen(host.c_str(), OpenReadWrite | ShareDenyWrite, &handle), DosOk);
  EXPECT_GE(handle, 5);
  int32_t position = -1;
  ASSERT_EQ(DosSeek(handle, 0, SeekEnd, &position), DosOk);
  EXPECT_EQ(position, 4);
  uint16_t done = 0;
  ASSERT_EQ(DosWrite(handle, "\r\n\x1A\xFFz", 5, &done), DosOk);
  EXPECT_EQ(done, 5);
  ASSERT_EQ(DosSeek(handle, -3, SeekCurrent, &position), DosOk);
  EXPECT_EQ(position, 6);
  char buffer[16];
  ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, &done), DosOk);
  EXPECT_EQ(std::string(buffer, done), "\x1A\xFFz");
  ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, &done), DosOk);
  EXPECT_EQ(done, 0);  // end of file
  EXPECT_EQ(DosSeek(handle, -1, SeekStart, &position), DosNegativeSeek);
  EXPECT_EQ(DosSeek(handle, -10, SeekEnd, &position), DosNegativeSeek);
  EXPECT_EQ(DosSeek(handle, -10, SeekCurrent, &position), DosNegativeSeek);
  EXPECT_EQ(DosSeek(handle, 0, 3, &position), DosInvalidFunction);
  ASSERT_EQ(DosSeek(handle, 0, SeekCurrent, &position), DosOk);  // a refused seek leaves the handle where it was
  EXPECT_EQ(position, 9);
  ASSERT_EQ(DosSeek(handle, 2, SeekStart, &position), DosOk);
  EXPECT_EQ(position, 2);
  EXPECT_EQ(DosClose(handle), DosOk);
  EXPECT_EQ(Contents(host), std::string("\x01\x0A\x00\x00\r\n\x1A\xFFz", 9));

  std::filesystem::resize_file(host, 0xC0000000u);  // sparse: past what a DOS position holds
  ASSERT_EQ(DosOpen(host.c_str(), OpenRead, &handle), DosOk);
  EXPECT_EQ(DosSeek(handle, 0, SeekEnd, &position), DosGeneralFailure);
  ASSERT_EQ(DosSeek(handle, 0, SeekCurrent, &position), DosOk);
  EXPECT_EQ(position, 0);
  EXPECT_EQ(DosSeek(handle, -0x40000001, SeekEnd, &position), DosOk);
  EXPECT_EQ(position, 0x7FFFFFFF);
  EXPECT_EQ(DosSeek(handle, 1, SeekCurrent, &position), DosGeneralFailure);
  ASSERT_EQ(DosSeek(handle, 0, SeekCurrent, &position), DosOk);
  EXPECT_EQ(position, 0x7FFFFFFF);
  EXPECT_EQ(DosClose(handle), DosOk);
}

TEST_F(DosFiles, WriteOfNoBytesSetsTheEndAtThePosition) {
  std::string host = Make("DATA", "0123456789");
  int16_t handle;
  ASSERT_EQ(DosOpen(host.c_str(), OpenWrite | ShareDenyAll, &handle), DosOk);
  int32_t position;
  uint16_t done;
  ASSERT_EQ(DosSeek(handle, 4, SeekStart, &position), DosOk);
  ASSERT_EQ(DosWrite(handle, "", 0, &done), DosOk);
  ASSERT_EQ(DosSeek(handle, 6, SeekStart, &position), DosOk);
  ASSERT_EQ(DosWrite(handle, "", 0, &done), DosOk);
  EXPECT_EQ(DosClose(handle), DosOk);
  EXPECT_EQ(Contents(host), std::string("0123\0\0", 6));
}

TEST_F(DosFiles, TextModeReadStopsAtEndOfTextEveryTime) {
  std::string host = Make("kvlink.dir", "F:\\KVDATA\r\n\x1Arest");
  int16_t handle;
  ASSERT_EQ(DosOpen(host.c_str(), OpenRead | OpenText, &handle), DosOk);
  char buffer[79];
  uint16_t got;
  ASSERT_EQ(DosRead(handle, buffer, 4, &got), DosOk);
  EXPECT_EQ(std::string(buffer, got), "F:\\K");
  ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, &got), DosOk);
  EXPECT_EQ(std::string(buffer, got), "VDATA\r\n");
  ASSERT_EQ(DosRead(handle, buffer, sizeof buffer, &got), DosOk);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(DosClose(handle), DosOk);

  ASSERT_EQ(DosOpen(host.c_str(), OpenRead, &handle), DosOk);  // untranslated
  EXPECT_EQ(ReadRest(handle), "F:\\KVDATA\r\n\x1Arest");
  EXPECT_EQ(DosClose(handle), DosOk);
}

// Nothing but a regular file counts, and nothing else is even opened to be
// refused: opening a device or a FIFO can act on it (a FIFO's writer wakes,
// a tape rewinds), and a FIFO with no other end blocks an ordinary open.
// The existence test never opens what it finds: a directory, a FIFO or a
// device is seen by its status alone. An open takes the path and lets the
// descriptor's own status decide, which no change of the path in between
// can deceive; it never blocks, and a FIFO or device is not a file.
TEST_F(DosFiles, OnlyRegularFilesExistAndOpen) {
  Make("file");
  std::filesystem::create_directories(Path("dir"));
  ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
  ASSERT_EQ(symlink(Path("file").c_str(), Path("link").c_str()), 0);
  ASSERT_EQ(symlink(Path("missing").c_str(), Path("dangling").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", Path("to-null").c_str()), 0);
  // A null device of our own, watched where no other process opens it.
  const bool ownDevice = mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  ASSERT_EQ(symlink(Path("null").c_str(), Path("to-own-null").c_str()), 0);
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const char* watched : {"dir", "fifo", "null"}) {
    if (watched == std::string("null") && !ownDevice) continue;
    ASSERT_GE(inotify_add_watch(watch, Path(watched).c_str(), IN_OPEN), 0) << watched;
  }

  Watchdog deadline(std::chrono::seconds(10), "opening a FIFO, a directory, a device");
  const std::string notFiles[] = {Path("dir"),     Path("fifo"),        Path("dangling"), Path("missing"),
                                  Path("to-null"), Path("to-own-null"), "/dev/null"};
  EXPECT_TRUE(HostFileExists(Path("file").c_str()));
  EXPECT_TRUE(HostFileExists(Path("link").c_str()));
  for (const std::string& path : notFiles) EXPECT_FALSE(HostFileExists(path.c_str())) << path;
  char event[sizeof(inotify_event) + NAME_MAX + 1];
  EXPECT_LT(read(watch, event, sizeof event), 0) << "the existence test opened a directory, FIFO or device";
  close(watch);

  for (const std::string& path : notFiles) {
    for (uint16_t access : {OpenRead, OpenWrite, OpenReadWrite}) {
      int16_t handle = 7;
      EXPECT_EQ(DosOpen(path.c_str(), access | ShareDenyNone, &handle), DosFileNotFound) << path;
      EXPECT_EQ(handle, -1);
    }
  }
  EXPECT_EQ(criticalErrors, 0);
  if (!ownDevice) GTEST_SKIP() << "no device node could be made here: only its result was checked";
}

TEST_F(DosFiles, OpenNeverCreates) {
  int16_t handle;
  EXPECT_EQ(DosOpen(Path("new").c_str(), OpenReadWrite | ShareDenyNone, &handle), DosFileNotFound);
  EXPECT_EQ(DosOpen(Path("none/new").c_str(), OpenWrite, &handle), DosPathNotFound);
  EXPECT_FALSE(std::filesystem::exists(Path("new")));
}

TEST_F(DosFiles, HandlesRefuseWhatTheirAccessDoesNotAllow) {
  std::string host = Make("DATA", "abc");
  int16_t reader, writer;
  ASSERT_EQ(DosOpen(host.c_str(), OpenRead | ShareDenyNone, &reader), DosOk);
  ASSERT_EQ(DosOpen(host.c_str(), OpenWrite | ShareDenyNone, &writer), DosOk);
  char buffer[4];
  uint16_t done = 9;
  EXPECT_EQ(DosWrite(reader, "x", 1, &done), DosAccessDenied);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(DosRead(writer, buffer, 1, &done), DosAccessDenied);
  EXPECT_EQ(DosWrite(writer, "xy", 2, &done), DosOk);
  EXPECT_EQ(DosRead(reader, buffer, 3, &done), DosOk);
  EXPECT_EQ(std::string(buffer, done), "xyc");
  EXPECT_EQ(DosClose(reader), DosOk);
  EXPECT_EQ(DosClose(writer), DosOk);

  int32_t position;
  for (int16_t handle : {int16_t(-1), int16_t(0), int16_t(4), reader, int16_t(20), int16_t(32767)}) {
    EXPECT_EQ(DosRead(handle, buffer, 1, &done), DosInvalidHandle) << handle;
    EXPECT_EQ(DosWrite(handle, "x", 1, &done), DosInvalidHandle) << handle;
    EXPECT_EQ(DosSeek(handle, 0, SeekStart, &position), DosInvalidHandle) << handle;
    EXPECT_EQ(DosClose(handle), DosInvalidHandle) << handle;
  }
}

TEST_F(DosFiles, InvalidModesAreRefused) {
  std::string host = Make("DATA");
  int16_t handle;
  for (uint16_t mode : {0x03, 0x07, 0x50, 0x70, 0x200, 0x8000}) {
    EXPECT_EQ(DosOpen(host.c_str(), mode, &handle), DosInvalidAccess) << mode;
  }
  ASSERT_EQ(DosOpen(host.c_str(), 0x80 | OpenRead, &handle), DosOk);  // "not inherited" is accepted
  EXPECT_EQ(DosClose(handle), DosOk);
}

TEST_F(DosFiles, FifteenHandlesAtMost) {
  std::string host = Make("DATA");
  std::vector<int16_t> handles;
  for (int i = 0; i < 15; ++i) {
    int16_t handle;
    ASSERT_EQ(DosOpen(host.c_str(), OpenRead | ShareDenyNone, &handle), DosOk);
    handles.push_back(handle);
  }
  int16_t extra;
  EXPECT_EQ(DosOpen(host.c_str(), OpenRead | ShareDenyNone, &extra), DosTooManyOpen);
  EXPECT_EQ(DosClose(handles[3]), DosOk);
  ASSERT_EQ(DosOpen(host.c_str(), OpenRead | ShareDenyNone, &extra), DosOk);
  EXPECT_EQ(extra, handles[3]);  // the lowest free handle is reused
  handles[3] = extra;
  for (int16_t handle : handles) EXPECT_EQ(DosClose(handle), DosOk);
}

TEST_F(DosFiles, HandlesAreClosedOnExec) {
  std::string host = Make("DATA");
  int16_t handle;
  ASSERT_EQ(DosOpen(host.c_str(), OpenRead | ShareDenyNone, &handle), DosOk);
  // The descriptors of this process that are open on the file.
  int flagged = 0, found = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (std::filesystem::read_symlink(entry.path(), error) != std::filesystem::path(host)) continue;
    ++found;
    int fd = std::stoi(entry.path().filename().string());
    if (fcntl(fd, F_GETFD) & FD_CLOEXEC) ++flagged;
  }
  EXPECT_EQ(found, 1);  // the sharing gate's descriptor is not kept
  EXPECT_EQ(flagged, found);
  EXPECT_EQ(DosClose(handle), DosOk);
}

// A mount namespace of our own: as root directly, else inside a user
// namespace where we are root.
bool PrivateMountNamespace() {
  if (unshare(CLONE_NEWNS) == 0) return true;
  uid_t uid = getuid();
  gid_t gid = getgid();
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  std::ofstream("/proc/self/setgroups") << "deny";
  std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
  std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  return getuid() == 0;
}

// A read-only medium and a full one, made as tmpfs mounts in a mount
// namespace of a child process.
TEST_F(DosFiles, MediumErrors) {
  std::string mountPoint = Path("medium");
  std::filesystem::create_directories(mountPoint);
  const child_process::ChildOutcome outcome = child_process::RunInChild([&]() -> std::string {
    const std::string noNamespace = "no mount namespace here";
    if (!PrivateMountNamespace() || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("kvtest", mountPoint.c_str(), "tmpfs", 0, "size=16k") != 0)
      return noNamespace;
    std::ofstream(mountPoint + "/FULL") << "";
    std::ofstream(mountPoint + "/RO") << "data";

    // Disk full: a short transfer, then DosDiskFull.
    int16_t handle;
    EXPECT_EQ(DosOpen((mountPoint + "/FULL").c_str(), OpenReadWrite | ShareDenyWrite, &handle), DosOk);
    std::vector<char> block(60000, 'x');
    uint16_t done = 0;
    EXPECT_EQ(DosWrite(handle, block.data(), uint16_t(block.size()), &done), DosOk);
    EXPECT_TRUE(done > 0 && done < block.size()) << done;
    EXPECT_EQ(DosWrite(handle, block.data(), 100, &done), DosDiskFull);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(DosClose(handle), DosOk);
    EXPECT_EQ(criticalErrors, 0);

    // Read-only: opening for writing is a critical error; reading still works,
    // deciding its sharing without a writable descriptor.
    if (mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) return noNamespace;
    EXPECT_EQ(DosOpen((mountPoint + "/RO").c_str(), OpenReadWrite | ShareDenyWrite, &handle), DosFailOnInt24);
    EXPECT_EQ(criticalErrors, 1);
    EXPECT_EQ(DosOpen((mountPoint + "/RO").c_str(), OpenRead | ShareDenyWrite, &handle), DosOk);
    EXPECT_EQ(ReadRest(handle), "data");
    EXPECT_EQ(DosClose(handle), DosOk);
    EXPECT_EQ(criticalErrors, 1);
    return "";
  });
  if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
  EXPECT_TRUE(outcome.passed) << outcome.trouble;
}

}  // namespace
