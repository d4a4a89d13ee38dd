// Sharing modes between processes: a child process holds an open, the test
// process tries its own, and a pipe sequences the two.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/DosFilesFixture.h"
#include "platform/files/FileSharing.h"
#include "platform/files/FileSystems.h"
#include "support/Holder.h"

namespace {

dev_t DeviceOf(int fd) {
  struct stat status {};
  fstat(fd, &status);
  return status.st_dev;
}

// Starts count processes that each run take at the same moment and keep
// what they took until all have answered; answers how many got DosOk.
int SimultaneousGrants(int count, const std::function<uint16_t(int)>& take) {
  int start[2], results[2], release[2];
  if (pipe2(start, O_CLOEXEC) != 0 || pipe2(results, O_CLOEXEC) != 0 || pipe2(release, O_CLOEXEC) != 0)
    std::abort();
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      close(results[0]);
      close(release[1]);
      char ignored;
      while (read(start[0], &ignored, 1) < 0 && errno == EINTR) {
      }
      uint16_t code = take(i);
      if (write(results[1], &code, sizeof code) != sizeof code) _exit(1);
      while (read(release[0], &ignored, 1) < 0 && errno == EINTR) {
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  close(start[0]);
  close(results[1]);
  close(release[0]);
  close(start[1]);  // everyone goes
  int granted = 0;
  for (int i = 0; i < count; ++i) {
    uint16_t code = 0xFFFF;
    if (read(results[0], &code, sizeof code) == sizeof code && code == DosOk) ++granted;
  }
  close(results[0]);
  close(release[1]);
  for (pid_t pid : children) waitpid(pid, nullptr, 0);
  return granted;
}

uint16_t OpenAndClose(const std::string& path, uint16_t mode) {
  int16_t handle;
  uint16_t code = DosOpen(path.c_str(), mode, &handle);
  if (code == DosOk) {
    EXPECT_EQ(DosClose(handle), DosOk);
  }
  return code;
}

struct NamedMode {
  uint16_t mode;
  const char* name;
};
const NamedMode Modes[15] = {
    {ShareCompat | OpenRead, "compat R"},        {ShareCompat | OpenWrite, "compat W"},
    {ShareCompat | OpenReadWrite, "compat RW"},  {ShareDenyAll | OpenRead, "deny all R"},
    {ShareDenyAll | OpenWrite, "deny all W"},    {ShareDenyAll | OpenReadWrite, "deny all RW"},
    {ShareDenyWrite | OpenRead, "deny write R"}, {ShareDenyWrite | OpenWrite, "deny write W"},
    {ShareDenyWrite | OpenReadWrite, "deny write RW"}, {ShareDenyRead | OpenRead, "deny read R"},
    {ShareDenyRead | OpenWrite, "deny read W"},  {ShareDenyRead | OpenReadWrite, "deny read RW"},
    {ShareDenyNone | OpenRead, "deny none R"},   {ShareDenyNone | OpenWrite, "deny none W"},
    {ShareDenyNone | OpenReadWrite, "deny none RW"},
};

// Rows: the open a first process holds; columns: a second process's open, in
// the order of Modes (compat, deny all, deny write, deny read, deny none;
// each R, W, RW). Y: allowed; -: refused with access denied. Compatibility
// mode acts as deny write when read-only, as deny all otherwise.
const char* const Allowed[15] = {
    "Y-- --- Y-- --- Y--",  // compat R
    "--- --- --- --- ---",  // compat W
    "--- --- --- --- ---",  // compat RW
    "--- --- --- --- ---",  // deny all R
    "--- --- --- --- ---",  // deny all W
    "--- --- --- --- ---",  // deny all RW
    "Y-- --- Y-- --- Y--",  // deny write R
    "--- --- --- Y-- Y--",  // deny write W
    "--- --- --- --- Y--",  // deny write RW
    "--- --- -Y- --- -Y-",  // deny read R
    "--- --- --- -Y- -Y-",  // deny read W
    "--- --- --- --- -Y-",  // deny read RW
    "Y-- --- YYY --- YYY",  // deny none R
    "--- --- --- YYY YYY",  // deny none W
    "--- --- --- --- YYY",  // deny none RW
};

bool AllowedAt(int existing, int opening) { return Allowed[existing][opening + opening / 3] == 'Y'; }

using Sharing = DosFilesFixture;

TEST_F(Sharing, DecisionMatrixBetweenTwoProcesses) {
  std::string host = Make("KVUSERS.DAT", "data");
  for (int existing = 0; existing < 15; ++existing) {
    Holder holder = HoldOpen(host, Modes[existing].mode);
    ASSERT_EQ(holder.code(), DosOk) << Modes[existing].name;
    for (int opening = 0; opening < 15; ++opening) {
      uint16_t expected = AllowedAt(existing, opening) ? DosOk : DosAccessDenied;
      EXPECT_EQ(OpenAndClose(host, Modes[opening].mode), expected)
          << Modes[existing].name << " held, then " << Modes[opening].name;
    }
  }
  EXPECT_EQ(criticalErrors, 0);
}

TEST_F(Sharing, RefusalLastsOnlyAsLongAsTheHolder) {
  std::string host = Make("KVUSERS.DAT");
  {
    Holder holder = HoldOpen(host, OpenReadWrite | ShareDenyWrite);
    ASSERT_EQ(holder.code(), DosOk);
    EXPECT_EQ(OpenAndClose(host, OpenReadWrite | ShareDenyWrite), DosAccessDenied);
    EXPECT_EQ(OpenAndClose(host, OpenRead | ShareDenyNone), DosOk);  // the status listing still reads
  }
  EXPECT_EQ(OpenAndClose(host, OpenReadWrite | ShareDenyWrite), DosOk);
}

TEST_F(Sharing, ApplyBetweenHandlesOfOneProcess) {
  std::string host = Make("KVUSERS.DAT");
  int16_t first, second;
  ASSERT_EQ(DosOpen(host.c_str(), OpenReadWrite | ShareDenyWrite, &first), DosOk);
  EXPECT_EQ(DosOpen(host.c_str(), OpenReadWrite | ShareDenyWrite, &second), DosAccessDenied);
  EXPECT_EQ(DosOpen(host.c_str(), OpenRead | ShareDenyNone, &second), DosOk);
  EXPECT_EQ(DosClose(second), DosOk);
  EXPECT_EQ(DosClose(first), DosOk);
  EXPECT_EQ(OpenAndClose(host, OpenReadWrite | ShareDenyAll), DosOk);
}

// A read-only handle decides through a temporary writable descriptor when it
// can have one, else by holding first and finding the gate free; both ways
// must decide alike.
TEST_F(Sharing, ReadOnlyHandleWithoutAWritableDescriptor) {
  std::string host = Make("KVUSERS.DAT");
  struct Case {
    uint16_t held, opening;
    uint16_t expected;
  };
  const Case cases[] = {
      {OpenReadWrite | ShareDenyWrite, OpenRead | ShareDenyNone, DosOk},
      {OpenReadWrite | ShareDenyWrite, OpenRead | ShareDenyWrite, DosSharingViolation},
      {OpenReadWrite | ShareDenyNone, OpenRead | ShareDenyWrite, DosSharingViolation},
      {OpenRead | ShareDenyNone, OpenRead | ShareDenyWrite, DosOk},
      {OpenRead | ShareDenyRead, OpenRead | ShareDenyNone, DosSharingViolation},
      {OpenRead | ShareCompat, OpenRead | ShareCompat, DosOk},
      {OpenReadWrite | ShareCompat, OpenRead | ShareDenyNone, DosSharingViolation},
  };
  for (const Case& c : cases) {
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
      Holder holder = HoldOpen(host, c.held);
      ASSERT_EQ(holder.code(), DosOk);
      EXPECT_EQ(TakeSharing(fd, -1, c.opening, DeviceOf(fd)), c.expected) << c.held << " held, then " << c.opening;
    }
    // A refused open has undone its holds; a granted one keeps them.
    EXPECT_EQ(OpenAndClose(host, OpenReadWrite | ShareDenyAll), c.expected == DosOk ? DosAccessDenied : DosOk);
    close(fd);
  }
  // The holds of a granted open without a gate are seen by later opens.
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(TakeSharing(fd, -1, OpenRead | ShareDenyWrite, DeviceOf(fd)), DosOk);
  {
    Holder writer = HoldOpen(host, OpenReadWrite | ShareDenyNone);
    EXPECT_EQ(writer.code(), DosAccessDenied);
    Holder reader = HoldOpen(host, OpenRead | ShareDenyNone);
    EXPECT_EQ(reader.code(), DosOk);
  }
  close(fd);
  Holder writer = HoldOpen(host, OpenReadWrite | ShareDenyNone);
  EXPECT_EQ(writer.code(), DosOk);
}

TEST_F(Sharing, OpensDecidedAtTheSameMomentNeverBothDenyAll) {
  std::string host = Make("KVUSERS.DAT");
  auto gated = [&](int) {
    int16_t handle;
    return DosOpen(host.c_str(), OpenReadWrite | ShareDenyAll, &handle);
  };
  auto mixed = [&](int i) {
    if (i % 2) return gated(i);
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);  // as if no writable descriptor could be had
    return TakeSharing(fd, -1, OpenRead | ShareDenyAll, DeviceOf(fd));
  };
  for (int round = 0; round < 10; ++round) {
    EXPECT_EQ(SimultaneousGrants(8, gated), 1) << "round " << round;  // through the gate one always wins
    EXPECT_LE(SimultaneousGrants(8, mixed), 1) << "round " << round;
  }
}

// A read-only open that denies nothing sets its holds first and decides
// without a descriptor for the gate; it must still wait for an opener that
// is deciding at the gate, whose holds may come after the test it made.
TEST_F(Sharing, ReadOnlyOpenWaitsForTheOpenerAtTheGate) {
  std::string host = Make("KVUSERS.DAT");
  for (bool deniesRead : {true, false}) {
    // The other opener has the gate and has tested; a moment later it sets
    // its holds (if its decision went its way) and leaves the gate.
    Holder deciding([&]() -> uint16_t {
      int fd = open(host.c_str(), O_RDWR | O_CLOEXEC);
      struct flock gate {};
      gate.l_type = F_WRLCK;
      gate.l_whence = SEEK_SET;
      gate.l_start = ShareBase + ShareGateByte;
      gate.l_len = 1;
      if (fd < 0 || fcntl(fd, F_OFD_SETLK, &gate) != 0) return DosGeneralFailure;
      std::thread([fd, gate, deniesRead]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        struct flock hold = gate;
        hold.l_type = F_RDLCK;
        hold.l_start = ShareBase + ShareDeniesRead;
        if (deniesRead) fcntl(fd, F_OFD_SETLK, &hold);
        gate.l_type = F_UNLCK;
        fcntl(fd, F_OFD_SETLK, &gate);
      }).detach();
      return DosOk;
    });
    ASSERT_EQ(deciding.code(), DosOk);
    EXPECT_EQ(OpenAndClose(host, OpenRead | ShareDenyNone), deniesRead ? DosAccessDenied : DosOk) << deniesRead;
  }
}

TEST_F(Sharing, BusyGateIsRetriedThenRefused) {
  std::string host = Make("KVUSERS.DAT");
  Holder stuck = HoldLock(host, F_WRLCK, ShareBase + ShareGateByte, 1, F_OFD_SETLK);
  ASSERT_EQ(stuck.code(), DosOk);
  EXPECT_EQ(OpenAndClose(host, OpenReadWrite | ShareDenyWrite), DosAccessDenied);
  EXPECT_EQ(OpenAndClose(host, OpenRead | ShareDenyNone), DosAccessDenied);
  EXPECT_EQ(DosOpenRefusal(), DosSharingViolation);
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_EQ(TakeSharing(fd, -1, OpenRead | ShareDenyNone, DeviceOf(fd)), DosSharingViolation);
  close(fd);
}

TEST_F(Sharing, AnotherProgramsWholeFileLockRefuses) {
  std::string host = Make("KVUSERS.DAT");
  for (short type : {F_WRLCK, F_RDLCK}) {
    Holder other = HoldLock(host, type, 0, 0, F_SETLK);
    ASSERT_EQ(other.code(), DosOk);
    EXPECT_EQ(OpenAndClose(host, OpenRead | ShareDenyNone), DosAccessDenied) << type;
  }
}

TEST_F(Sharing, RecordLocksOfOtherProgramsAreNoConcernOfTheSharingBytes) {
  std::string host = Make("KVUSERS.DAT");
  // Write locks over some records, and over every offset a 32-bit record
  // lock can name but 0.
  const struct {
    off_t start, length;
  } locks[] = {{0, 1000}, {1, (off_t(1) << 32) - 1}};
  for (const auto& lock : locks) {
    Holder record = HoldLock(host, F_WRLCK, lock.start, lock.length, F_SETLK);
    ASSERT_EQ(record.code(), DosOk);
    for (uint16_t mode : {OpenReadWrite | ShareDenyAll, OpenReadWrite | ShareDenyWrite, OpenRead | ShareDenyNone,
                          OpenRead | ShareCompat})
      EXPECT_EQ(OpenAndClose(host, mode), DosOk) << "lock from " << lock.start << ", mode 0x" << std::hex << mode;
  }
}

TEST(ShareBytes, HoldsAndWhatMustBeFree) {
  struct Case {
    uint16_t mode;
    uint8_t holds, mustBeFree;
  };
  // Bits: 2 deny read, 3 deny write, 4 read, 5 write; 0 and 1 are never taken.
  const Case cases[] = {
      {ShareCompat | OpenRead, 0b011000, 0b100100},
      {ShareCompat | OpenWrite, 0b101100, 0b111000},
      {ShareDenyWrite | OpenReadWrite, 0b111000, 0b101100},
      {ShareDenyNone | OpenRead, 0b010000, 0b000100},
      {ShareDenyRead | OpenWrite, 0b100100, 0b011000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShareHolds(c.mode), c.holds) << c.mode;
    EXPECT_EQ(ShareMustFindFree(c.holds), c.mustBeFree) << c.mode;
  }
}

TEST(MountOptions, LocksKeptOnTheClientMakeLockingUnavailable) {
  struct Case {
    const char* fsType;
    const char* options;
    bool local;
  };
  const Case cases[] = {
      {"nfs", "rw,vers=3,nolock,proto=tcp", true},
      {"nfs", "rw,vers=3,proto=tcp,local_lock=none", false},  // shown by default
      {"nfs4", "rw,vers=4.2,local_lock=posix", true},
      {"nfs", "rw,local_lock=all", true},
      {"nfs", "rw,local_lock=flock", false},  // fcntl locks still reach the server
      {"cifs", "rw,vers=3.0,nobrl,cache=strict", true},
      {"smb3", "rw,nobrl", true},
      {"cifs", "rw,vers=3.0,cache=strict", false},
      {"ext4", "rw,nolock", false},
      {"nfs", "rw,nolockd", false},
      {"fuse.sshfs", "rw,user_id=0,group_id=0", true},  // the kernel keeps its locks
      {"fuse.glusterfs", "rw,user_id=0,group_id=0,allow_other", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MountKeepsLocksLocal(c.fsType, c.options), c.local) << c.options;

  const char* mountInfo =
      "26 32 0:24 / /proc rw,relatime - proc proc rw\n"
      "40 32 0:52 / /mnt/share rw,relatime shared:7 master:2 - nfs srv:/export rw,vers=3,nolock,addr=10.0.0.1\n"
      "41 32 0:53 / /mnt/smb rw,relatime - cifs //srv/share rw,vers=3.0,nobrl\n"
      "42 32 0:54 / /mnt/ok rw,relatime - nfs4 srv:/ rw,vers=4.2,local_lock=none\n";
  EXPECT_TRUE(MountInfoKeepsLocksLocal(mountInfo, makedev(0, 52)));
  EXPECT_TRUE(MountInfoKeepsLocksLocal(mountInfo, makedev(0, 53)));
  EXPECT_FALSE(MountInfoKeepsLocksLocal(mountInfo, makedev(0, 54)));
  EXPECT_FALSE(MountInfoKeepsLocksLocal(mountInfo, makedev(0, 24)));
  EXPECT_FALSE(MountInfoKeepsLocksLocal(mountInfo, makedev(8, 1)));  // not listed
}

}  // namespace
