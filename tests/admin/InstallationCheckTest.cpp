// kvusers --check, the built program run on installations of real files:
// each set-up mistake is named with its fix, and a sound installation passes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <grp.h>

#include <cerrno>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/FaultyDisk.h"
#include "support/HostFaults.h"
#include "support/ProgramRun.h"
#include "support/ScratchDir.h"
#include "support/StationProcess.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

// The program at prog/kvusers of the installation, with drive F: mapped to
// net/ unless mapDrive is false, and A: to an empty disk drive; run as the
// login uid (root: as it is).
ProgramRun RunCheck(const ScratchDir& root, bool mapDrive = true, uid_t uid = 0) {
  const std::string drive = root.Path("net");
  return RunProgram({root.Path("prog/kvusers"), "--check"}, [&] {
    for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv((std::string("KV_DRIVE_") + letter).c_str());
    if (mapDrive) setenv("KV_DRIVE_F", drive.c_str(), 1);
    setenv("KV_DRIVE_A", (drive + "/no-disk").c_str(), 1);  // a distribution disk's drive, empty
    return uid == 0 || (setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0);
  });
}

class InstallationCheck : public testing::Test {
 public:
  void SetUp() override {
    fs::create_directories(root.Path("prog"));
    fs::copy_file(KV_BUILD_DIR "/kvusers", root.Path("prog/kvusers"));
    root.Make("prog/kvlink.dir", "F:\\KVDATA\r\n");
    fs::create_directories(root.Path("net/KVDATA"));
    // Every login may reach the tree, as an installation's directories allow.
    fs::permissions(root.Root(), fs::perms(0755));
  }
  std::string UserFile() const { return root.Path("net/KVDATA/KVUSERS.DAT"); }
  void MakeUserFile() const {
    ASSERT_EQ(station::RunStation({"init", UserFile()}).status, 0);
    ASSERT_EQ(station::RunStation({"add", UserFile(), "7", "8"}).status, 0);
  }
  ScratchDir root{"kvcheck"};
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(InstallationCheck, ASoundInstallationWillWork) {
  MakeUserFile();
  ASSERT_EQ(station::RunStation({"claim", UserFile(), "alice"}).status, 0);
  const ProgramRun run = RunCheck(root);
  EXPECT_EQ(run.status, 0) << run.out;
  for (const std::string& line :
       {"link file: " + root.Path("prog/kvlink.dir") + ", first word F:\\KVDATA\n",
        std::string("user control file: F:\\KVDATA\\KVUSERS.DAT\n"), "drive F: " + root.Path("net") + " (KV_DRIVE_F)\n",
        "drive A: " + root.Path("net/no-disk") + " (KV_DRIVE_A), not ready now\n", "host path: " + UserFile() + "\n",
        std::string("file: valid head, 2 records, 2 seats, 1 in use\n"), std::string("read access: yes\n"),
        std::string("write access: yes\n"), std::string(", local\n"), std::string("result: kvusers will work\n")})
    EXPECT_TRUE(Has(run.out, line)) << line << "\n" << run.out;
  EXPECT_FALSE(Has(run.out, "problem")) << run.out;
}

// Each mistake: what is wrong, the fix named, and the program will not work.
TEST_F(InstallationCheck, NamesEachSetUpMistakeWithItsFix) {
  struct Case {
    const char* what;
    std::function<void(InstallationCheck&)> arrange;
    bool mapDrive;
    uid_t login;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"drive not mapped",
       [](InstallationCheck& t) { t.MakeUserFile(); },
       false,
       0,
       {"problem: drive F: KV_DRIVE_F is not set", "fix: export KV_DRIVE_F="}},
      {"no user file",
       [](InstallationCheck&) {},
       true,
       0,
       {"does not exist (kvusers says \"User file does not exist\")", "fix: else create the file: kvstation init "}},
      {"invalid head",
       [](InstallationCheck& t) { t.root.Make("net/KVDATA/KVUSERS.DAT", std::string("\x01\x0B\x00\x00", 4)); },
       true,
       0,
       {"problem: file: ", "has an invalid head", "finding: invalid head: marker 01 0B"}},
      // A byte of the link file is shown, never sent to the terminal as it is.
      {"link file naming a directory that is not there",
       [](InstallationCheck& t) { t.root.Make("prog/kvlink.dir", "F:\\KV\x9B\x7F\r\n"); }, true, 0,
       {"first word F:\\KV\\x9B\\x7F\n", "problem: host path: the directory F:\\KV\\x9B\\x7F\\ does not exist"}},
      {"empty link file",
       [](InstallationCheck& t) { t.root.Make("prog/kvlink.dir", "\r\n"); },
       true,
       0,
       {"problem: link file: ", "fix: write the directory of the user control file into it"}},
      // Installed as root, run by another login: the file is 0644 root:root.
      {"file not writable by the login",
       [](InstallationCheck& t) { t.MakeUserFile(); },
       true,
       Nobody,
       {"read access: yes", "problem: write access: no: this login cannot write",
        "fix: as root: groupadd -f kvusers && usermod -aG kvusers nobody", "chmod g+rwxs"}},
      {"file not readable by the login",
       [](InstallationCheck& t) {
         t.MakeUserFile();
         fs::permissions(t.UserFile(), fs::perms(0600));
       },
       true,
       Nobody,
       {"problem: read access: no: this login cannot read", "(kvusers says \"Cannot read user file\")", "chmod g+rw"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(UserFile());
    root.Make("prog/kvlink.dir", "F:\\KVDATA\r\n");
    c.arrange(*this);
    fs::permissions(root.Path("net/KVDATA"), fs::perms(0755));
    const ProgramRun run = RunCheck(root, c.mapDrive, c.login);
    EXPECT_EQ(run.status, 1) << run.out;
    for (const std::string& part : c.shown) EXPECT_TRUE(Has(run.out, part)) << part << "\n" << run.out;
    EXPECT_TRUE(std::all_of(run.out.begin(), run.out.end(), [](char b) { return b == '\n' || (b >= 0x20 && b < 0x7F); }))
        << run.out;
    EXPECT_TRUE(Has(run.out, "result: kvusers will not work: ")) << run.out;
  }
}

// A file system whose lock calls fail: no sharing mode can be kept, and
// nothing on the client says why but that.
TEST_F(InstallationCheck, LocksThatFailAreAProblem) {
  const std::string disk = root.Path("disk");
  fs::create_directories(disk);
  root.Make("prog/kvlink.dir", disk + "\n");
  const child_process::ChildOutcome outcome = child_process::RunInChild([&] {
    faulty_disk::FaultyDisk faulty;
    std::string why = host_faults::EnterPrivateMountNamespace();
    if (why.empty()) why = faulty.Mount(disk, "KVUSERS.DAT", {0x01, 0x0A, 0, 0}, {ENOLCK, 0, 0});
    if (!why.empty()) return why;
    const ProgramRun run = RunCheck(root);
    EXPECT_EQ(run.status, 1) << run.out;
    for (const char* part : {"problem: read access: no: no sharing mode can be kept",
                             ": its lock calls fail\n", "  fix: put the user control file on a file system that",
                             "file system: fuse at " , "result: kvusers will not work: 1 problem\n"})
      EXPECT_TRUE(Has(run.out, part)) << part << "\n" << run.out;
    return std::string();
  }, 30);
  if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
  EXPECT_TRUE(outcome.passed) << outcome.trouble;
}

// --check writes nothing: the file is as it was, byte for byte and in time.
TEST_F(InstallationCheck, WritesNothing) {
  MakeUserFile();
  struct stat before {
  }, after{};
  ASSERT_EQ(stat(UserFile().c_str(), &before), 0);
  EXPECT_EQ(RunCheck(root).status, 0);
  ASSERT_EQ(stat(UserFile().c_str(), &after), 0);
  EXPECT_EQ(before.st_size, after.st_size);
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
}

}  // namespace
