// Sharing between real processes: a kvstation holder in one process, opens
// through the file layer in this one.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <csignal>

#include "StationChild.h"
#include "UserFileFixture.h"
#include "support/Holder.h"
#include "support/StationProcess.h"

namespace {

using SharingTest = UserFileTest;

constexpr uint16_t SearchMode = OpenReadWrite | ShareDenyWrite;  // FindSerial with its write, Unlock's list
constexpr uint16_t ReadMode = OpenRead | ShareDenyNone;          // ReadFirstSerial, the status listing

struct Pair {
  const char* holderAccess;
  const char* holderSharing;
  uint16_t openMode;
  bool allowed;
};

// Written from the DOS rule: an open is refused when its access meets what
// an open in force denies, or what it denies meets that open's access;
// compatibility mode denies write to a read-only open and everything
// otherwise.
constexpr Pair Pairs[] = {
    // Against this system's two modes opening.
    {"r", "compat", SearchMode, false},
    {"rw", "compat", SearchMode, false},
    {"w", "compat", SearchMode, false},
    {"r", "deny-all", SearchMode, false},
    {"rw", "deny-all", SearchMode, false},
    {"r", "deny-write", SearchMode, false},
    {"rw", "deny-write", SearchMode, false},
    {"w", "deny-write", SearchMode, false},
    {"r", "deny-read", SearchMode, false},
    {"rw", "deny-read", SearchMode, false},
    {"r", "deny-none", SearchMode, true},
    {"rw", "deny-none", SearchMode, false},
    {"w", "deny-none", SearchMode, false},

    {"r", "compat", ReadMode, true},
    {"rw", "compat", ReadMode, false},
    {"w", "compat", ReadMode, false},
    {"r", "deny-all", ReadMode, false},
    {"rw", "deny-all", ReadMode, false},
    {"r", "deny-write", ReadMode, true},
    {"rw", "deny-write", ReadMode, true},
    {"w", "deny-write", ReadMode, true},
    {"r", "deny-read", ReadMode, false},
    {"w", "deny-read", ReadMode, false},
    {"r", "deny-none", ReadMode, true},
    {"rw", "deny-none", ReadMode, true},
    {"w", "deny-none", ReadMode, true},

    // This system's two modes held, others opening.
    {"rw", "deny-write", OpenRead | ShareCompat, false},
    {"rw", "deny-write", OpenRead | ShareDenyAll, false},
    {"rw", "deny-write", OpenRead | ShareDenyRead, false},
    {"rw", "deny-write", OpenRead | ShareDenyWrite, false},
    {"rw", "deny-write", OpenWrite | ShareDenyNone, false},
    {"r", "deny-none", OpenRead | ShareCompat, true},
    {"r", "deny-none", OpenReadWrite | ShareCompat, false},
    {"r", "deny-none", OpenRead | ShareDenyAll, false},
    {"r", "deny-none", OpenWrite | ShareDenyRead, false},
    {"r", "deny-none", OpenRead | ShareDenyWrite, true},
    {"r", "deny-none", OpenWrite | ShareDenyWrite, true},
    {"r", "deny-none", OpenReadWrite | ShareDenyNone, true},
};

TEST_F(SharingTest, OpensAgainstAHolderInAnotherProcess) {
  Write({FreeRecord(1)});
  for (const Pair& pair : Pairs) {
    const std::string what = std::string(pair.holderAccess) + " " + pair.holderSharing + " held, open mode 0x" +
                             std::to_string(pair.openMode);
    station::StationHold holder(path, pair.holderAccess, pair.holderSharing);
    ASSERT_TRUE(holder.Held()) << what;
    int16_t handle = -1;
    const uint16_t opened = DosOpen(path.c_str(), pair.openMode, &handle);
    EXPECT_EQ(opened, pair.allowed ? DosOk : DosAccessDenied) << what;
    if (opened == DosOk) {
      EXPECT_EQ(DosClose(handle), DosOk) << what;
    }
    EXPECT_EQ(holder.Release(), 0) << what;
  }
}

TEST_F(SharingTest, UserFileOperationsAgainstAWorkstationsClaim) {
  Write({FreeRecord(1), FreeRecord(2)});
  station::StationHold claim(path, "rw", "deny-write");
  ASSERT_TRUE(claim.Held());
  int16_t handle = -1;
  EXPECT_EQ(FindSerial(path.c_str(), SerialFromValue(1), &handle), 1);
  EXPECT_EQ(UserFileOpenError, DosAccessDenied);
  EXPECT_EQ(FindAndWrite(path, BlankUserId, SerialFromValue(3)), 1);
  SerialNumber first{};
  EXPECT_EQ(ReadFirstSerial(path.c_str(), &first), 0);
  EXPECT_EQ(claim.Release(), 0);
  EXPECT_EQ(FindAndWrite(path, BlankUserId, SerialFromValue(3)), 0);
}

TEST_F(SharingTest, RefusedHoldEndsAtOnceWithOneLine) {
  Write({});
  int16_t handle = -1;
  ASSERT_EQ(DosOpen(path.c_str(), OpenReadWrite | ShareDenyAll, &handle), DosOk);
  const station::StationRun run = station::RunStation({"hold", path, "r", "deny-none", "600"});
  DosClose(handle);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("access denied"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

TEST_F(SharingTest, KilledHoldersLocksAreGone) {
  Write({FreeRecord(1)});
  StationChild holder({"hold", path, "rw", "deny-all", "600"});
  ASSERT_TRUE(holder.WaitForOutput("held\n"));
  int16_t handle = -1;
  EXPECT_EQ(DosOpen(path.c_str(), ReadMode, &handle), DosAccessDenied);
  holder.Signal(SIGKILL);
  EXPECT_EQ(holder.Wait(), -1);
  ASSERT_EQ(DosOpen(path.c_str(), SearchMode, &handle), DosOk);
  DosClose(handle);
}

// A child inherits its parent's open, as a DOS child inherits handles: the
// open stays in force until the last process holding it closes it.
TEST_F(SharingTest, HoldersChildKeepsTheOpenAfterFork) {
  Write({FreeRecord(1)});
  int16_t handle = -1;
  ASSERT_EQ(DosOpen(path.c_str(), OpenReadWrite | ShareDenyAll, &handle), DosOk);
  {
    Holder child([] { return uint16_t(DosOk); });  // keeps the open it inherited
    ASSERT_EQ(DosClose(handle), DosOk);

    int16_t other = -1;
    EXPECT_EQ(DosOpen(path.c_str(), ReadMode, &other), DosAccessDenied);
    const station::StationRun refused = station::RunStation({"hold", path, "r", "deny-none", "0"});
    EXPECT_EQ(refused.status, 1) << refused.err;
  }
  int16_t other = -1;
  ASSERT_EQ(DosOpen(path.c_str(), SearchMode, &other), DosOk);
  DosClose(other);
}

// A program outside the protocol is not seen, except through a classic
// whole-file lock, which refuses every open of ours while it lasts.
TEST_F(SharingTest, WholeFileLockOfAnotherProgramRefusesOurOpens) {
  Write({FreeRecord(1)});
  for (short type : {F_WRLCK, F_RDLCK}) {
    {
      Holder lock = HoldLock(path, type, 0, 0, F_SETLK);
      ASSERT_EQ(lock.code(), DosOk) << "lock type " << type;
      int16_t handle = -1;
      EXPECT_EQ(DosOpen(path.c_str(), ReadMode, &handle), DosAccessDenied) << "lock type " << type;
      EXPECT_EQ(DosOpen(path.c_str(), SearchMode, &handle), DosAccessDenied) << "lock type " << type;
    }
    int16_t handle = -1;
    ASSERT_EQ(DosOpen(path.c_str(), SearchMode, &handle), DosOk);
    DosClose(handle);
  }
}

}  // namespace
