// Workstations on two machines sharing one user control file on GlusterFS:
// kvstation on each mount, and the administration program (headless) on one
// while the other changes the file.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "admin/DiskUsers.h"
#include "admin/StartupPaths.h"
#include "admin/StatusDisplay.h"
#include "admin/TitleScreen.h"
#include "admin/UnlockUser.h"
#include "gluster/GlusterVolume.h"
#include "platform/headless/Headless.h"
#include "support/AdminFixture.h"
#include "support/ChildProcess.h"
#include "support/HostFaults.h"
#include "support/StationProcess.h"

using namespace admin_fixture;
using namespace headless_screen;
using namespace keys;
using gluster::FileOn;
using station::RunStation;

namespace {

std::string Station(std::vector<std::string> args) {
  const station::StationRun run = RunStation(args);
  EXPECT_EQ(run.status, 0) << args[0] << ": " << run.err;
  return run.out;
}

// A user control file made on machine 1 with a free record for each serial.
// Never one made before: a file removed and made again under its name would
// leave the other machine's client holding the old one for a while.
void MakeFile(const std::string& file, int first, int count) {
  ASSERT_FALSE(std::filesystem::exists(file)) << file;
  Station({"init", file});
  std::vector<std::string> add = {"add", file};
  for (int i = 0; i < count; ++i) add.push_back(std::to_string(first + i));
  if (count > 0) Station(add);
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(TwoMachines, SharingModesHoldAcrossMachines) {
  SKIP_WITHOUT_GLUSTER();
  struct Case {
    const char* access;
    const char* sharing;
    bool claimRefused;  // a claim opens read/write denying write
    bool listRefused;   // the listing opens read-only denying nothing
  };
  const Case cases[] = {
      {"r", "deny-none", false, false},
      {"r", "deny-write", true, false},
      {"rw", "deny-none", true, false},
      {"rw", "deny-all", true, true},
      {"r", "deny-read", true, true},
  };
  for (int holder : {1, 2}) {
    const int other = 3 - holder;
    const std::string name = "SHARE" + std::to_string(holder) + ".DAT";
    MakeFile(FileOn(1, name), 1, 8);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string("held on machine ") + std::to_string(holder) + ": " + c.access + " " + c.sharing);
      station::StationHold hold(FileOn(holder, name), c.access, c.sharing);
      ASSERT_TRUE(hold.Held());
      const station::StationRun claim = RunStation({"claim", FileOn(other, name), "alice"});
      EXPECT_EQ(claim.status != 0, c.claimRefused) << claim.err;
      if (claim.status == 0) Station({"release", FileOn(other, name), "1"});
      const station::StationRun list = RunStation({"list", FileOn(other, name)});
      EXPECT_EQ(list.status != 0, c.listRefused) << list.err;
    }
  }
}

// Each claim on one machine must see the seat the other machine took just
// before; a stale read gives the same seat twice.
TEST(TwoMachines, AlternatingClaimsLoseNone) {
  SKIP_WITHOUT_GLUSTER();
  MakeFile(FileOn(1, "ALTERN.DAT"), 1, 40);
  for (int i = 0; i < 40; ++i) Station({"claim", FileOn(1 + i % 2, "ALTERN.DAT"), "WS" + std::to_string(i)});
  for (int machine : {1, 2}) {
    const std::string list = Station({"list", FileOn(machine, "ALTERN.DAT")});
    EXPECT_EQ(Count(list, "\tin use\t"), 40) << "read on machine " << machine << "\n" << list;
  }
}

// A record the other machine has just appended is read at once: this
// machine's client must not cut the read at the file size it cached.
TEST(TwoMachines, RecordsAppendedOnTheOtherMachineAreReadAtOnce) {
  SKIP_WITHOUT_GLUSTER();
  const std::string name = "APPEND.DAT";
  MakeFile(FileOn(1, name), 1, 1);
  for (int i = 2; i <= 21; ++i) {
    const int writer = 1 + i % 2, reader = 3 - writer;
    Station({"list", FileOn(reader, name)});  // the reader's client now holds the old size
    Station({"add", FileOn(writer, name), std::to_string(i)});
    const std::string list = Station({"list", FileOn(reader, name)});
    ASSERT_EQ(Count(list, "\tfree\t"), i) << "read on machine " << reader << "\n" << list;
  }
}

TEST(TwoMachines, SimulatedWorkstationsOnBothLeaveEverySeatFree) {
  SKIP_WITHOUT_GLUSTER();
  const std::string name = "SIMUL.DAT";
  MakeFile(FileOn(1, name), 1, 10);
  int pipes[2][2];
  pid_t pids[2];
  for (int m = 0; m < 2; ++m) {
    ASSERT_EQ(pipe2(pipes[m], O_CLOEXEC), 0);
    pids[m] = station::SpawnStation({"simulate", FileOn(m + 1, name), "5", "8"}, -1, pipes[m][1]);
    close(pipes[m][1]);
    ASSERT_GT(pids[m], 0);
  }
  long claims = 0, releases = 0, gone = 0;
  for (int m = 0; m < 2; ++m) {
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(pipes[m][0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(pipes[m][0]);
    int status = 0;
    waitpid(pids[m], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "machine " << m + 1 << ":\n" << out;
    long c = 0, r = 0, g = 0, refused = 0;
    const size_t at = out.find("claims: "), releasesAt = out.find("releases: ");
    ASSERT_TRUE(at != std::string::npos && releasesAt != std::string::npos) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + at, "claims: %ld", &c), 1) << out;
    ASSERT_EQ(std::sscanf(out.c_str() + releasesAt, "releases: %ld succeeded, %ld refused, %ld", &r, &refused, &g), 3);
    claims += c, releases += r, gone += g;
  }
  EXPECT_GT(claims, 0);
  EXPECT_EQ(claims, releases);
  EXPECT_EQ(gone, 0) << "no one deletes or unlocks: a seat gone is one two workstations both took";
  const std::string list = Station({"list", FileOn(2, name)});
  EXPECT_EQ(Count(list, "\tfree\t"), 10) << list;
}

// The administration program on machine 2, workstations on machine 1.
class AdminOnMachineTwo : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    if (!gluster::Unavailable().empty()) GTEST_SKIP() << gluster::Unavailable();
    static int made = 0;
    name = "ADMIN" + std::to_string(++made) + ".DAT";
    UserFilePath = FileOn(2, name);
    MapDrive('A');
  }
  std::string OtherSide() const { return FileOn(1, name); }
  std::string name;
};

constexpr uint32_t RereadDeadlineTicks = 120;  // three passes of the display take about 57

TEST_F(AdminOnMachineTwo, StatusShowsTheOtherMachinesChanges) {
  MakeFile(OtherSide(), 1, 2);
  struct Step {
    std::vector<std::string> station;
    int row;
    const char* shown;
  };
  const Step steps[] = {
      {{"claim", OtherSide(), "alice", "2"}, 6, "            2   alice"},
      {{"release", OtherSide(), "2"}, 6, "            2   Inactive"},
      {{"add", OtherSide(), "3"}, 7, "            3   Inactive"},
      {{"delete", OtherSide(), "1"}, 5, "            2   Inactive"},
  };
  std::vector<bool> seen;
  std::function<void(size_t)> next = [&](size_t i) {
    if (i == std::size(steps)) return HeadlessScript({headless::Key(Esc)});
    Then([&, i] { Station(steps[i].station); });
    WaitUntil([&, i] { return TrimmedText(steps[i].row) == steps[i].shown; }, RereadDeadlineTicks,
              [&, i](bool met) {
                seen.push_back(met);
                next(i + 1);
              });
  };
  HeadlessScript({headless::Ticks(1)});
  next(0);
  ShowStatus();
  EXPECT_EQ(seen, std::vector<bool>(std::size(steps), true)) << HeadlessScreenText();
}

// Add searches the file for each serial number: seats the other machine
// added just before are found, not added twice.
TEST_F(AdminOnMachineTwo, AddSeesSeatsAddedOnTheOtherMachine) {
  MakeFile(OtherSide(), 1000, 1);
  ReadBytes(UserFilePath);  // this machine has read the file once
  Station({"add", OtherSide(), "1001"});
  WriteDiskFile('A', "KVLANPAK.DAT", 1000, 3);
  ShowTitleScreen();
  Type({Typed('a'), Enter});
  AnswerMessage();
  AnswerMessage();
  AddUsers();
  EXPECT_EQ(messages, std::vector<std::string>(2, "User already exists"));
  EXPECT_EQ(Count(Station({"list", OtherSide()}), "\t100"), 3);
}

TEST_F(AdminOnMachineTwo, UnlockFreesASeatClaimedOnTheOtherMachine) {
  MakeFile(OtherSide(), 5, 2);
  HeadlessScript({headless::Ticks(1), headless::Key(Esc)});
  ShowStatus();  // this machine has read the file, nothing in use yet
  RestartMachine();
  Station({"claim", OtherSide(), "erin", "6"});
  ShowTitleScreen();
  Type({Enter});
  UnlockUser();
  EXPECT_EQ(messages, std::vector<std::string>{});
  const std::string list = Station({"list", OtherSide()});
  EXPECT_EQ(Count(list, "\tfree\t"), 2) << list;
}

// A mount that keeps locks on the client: every open that denies something
// is refused there, one denying nothing still reads. The mount table a fresh
// kvstation reads is made to say so for the volume's device.
TEST(TwoMachines, MountsThatKeepLocksLocalRefuseDenyingOpens) {
  SKIP_WITHOUT_GLUSTER();
  MakeFile(FileOn(1, "LOCAL.DAT"), 1, 2);
  struct Case {
    const char* fsType;
    const char* options;
    bool refused;
  };
  const Case cases[] = {
      {"fuse.sshfs", "rw,user_id=0,group_id=0", true},
      {"nfs4", "rw,vers=4.2,local_lock=posix", true},
      {"fuse.glusterfs", "rw,user_id=0,group_id=0,allow_other", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fsType);
    const auto outcome = child_process::RunInChild([&] {
      const std::string line = "36 1 " + host_faults::DeviceNumber(FileOn(1, "LOCAL.DAT")) +
                               " / /m rw,relatime - " + c.fsType + " server:/export " + c.options + "\n";
      std::string why = host_faults::EnterPrivateMountNamespace();
      if (why.empty()) why = host_faults::ShowMountInfo(line);
      if (!why.empty()) return why;
      // A leak check at exit walks /proc/<pid>, which the faked /proc lacks.
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
      EXPECT_EQ(RunStation({"claim", FileOn(1, "LOCAL.DAT"), "alice"}).status != 0, c.refused);
      EXPECT_EQ(RunStation({"list", FileOn(1, "LOCAL.DAT")}).status, 0);
      return std::string();
    }, 30);
    if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
    EXPECT_TRUE(outcome.passed) << outcome.trouble;
  }
}

}  // namespace
