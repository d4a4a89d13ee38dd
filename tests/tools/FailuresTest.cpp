// What kvstation does when the file system says no: a full disk, a
// read-only mount, something other than a file at the path. The file is
// left as it was, nothing is left behind, and the message gives the reason.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "StationTest.h"
#include "support/ChildProcess.h"
#include "support/HostFaults.h"

namespace {

// Expects exit status 1 and the reason somewhere in the error output, so the wording around it may
// change.
void ExpectReason(const StationRun& run, const std::string& reason, const std::string& what) {
  ExpectFailure(run, 1, what);
  EXPECT_NE(run.err.find(reason), std::string::npos) << what << ": " << run.err;
}

// Fills the file system of directory up to its last byte.
void FillUp(const std::string& directory) {
  const int fd = open((directory + "/FILLER").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  const std::vector<char> block(4096, 'x');
  // Whole blocks fill the disk quickly until a write fails; single bytes then use up any rest too
  // small for a block.
  while (write(fd, block.data(), block.size()) > 0) {
  }
  while (write(fd, block.data(), 1) > 0) {
  }
  close(fd);
}

TEST_F(StationTest, AFullDiskLeavesTheFileAsItWasAndNoFileBehind) {
  const std::string disk = dir + "/small";
  std::filesystem::create_directory(disk);
  // The mount is made in a child process with its own mount namespace, so it does not show in the
  // test program's. A text returned from the function says why the mount could not be set up and
  // turns into a skip; an empty one means the checks ran.
  const child_process::ChildOutcome outcome = child_process::RunInChild([&] {
    std::string why = host_faults::EnterPrivateMountNamespace();
    if (why.empty()) why = host_faults::MountSmallDisk(disk, 64 << 10);
    if (!why.empty()) return why;
    // 200 records fill most of a page: the seats added need another one.
    const std::string file = disk + "/KVUSERS.DAT";
    WriteBytes(file, UserFileBytes(FreeRecords(1, 200)));
    const std::vector<uint8_t> before = ReadBytes(file);
    FillUp(disk);
    std::vector<std::string> add = {"add", file};
    // Fifty new serials, 1000 to 1049, all in one command: a partial write would show up in the
    // comparison with the bytes read before.
    for (int serial = 1000; serial < 1050; ++serial) add.push_back(std::to_string(serial));
    ExpectReason(RunStation(add), "disk full", "add");
    EXPECT_EQ(ReadBytes(file), before);
    // Tried twice, so that anything the first failed attempt left behind would get in the way of
    // the second.
    for (int attempt = 0; attempt < 2; ++attempt) {
      ExpectReason(RunStation({"init", disk + "/NEW.DAT"}), "disk full", "init");
      EXPECT_FALSE(std::filesystem::exists(disk + "/NEW.DAT"));
    }
    // The very same command succeeds once the filler is gone, which shows that the lack of space
    // was the only obstacle and that the failed attempt did no lasting harm.
    std::filesystem::remove(disk + "/FILLER");
    EXPECT_EQ(RunStation(add).status, 0) << "with room again";
    EXPECT_EQ(RunStation({"check", file}).out, "");
    return std::string();
  }, 60);
  if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
  EXPECT_TRUE(outcome.passed) << outcome.trouble;
}

TEST_F(StationTest, AReadOnlyMountIsNamedAsSuch) {
  const std::string mounted = dir + "/ro";
  std::filesystem::create_directory(mounted);
  const std::string file = mounted + "/KVUSERS.DAT";
  // The file has to be written before the child makes the mount read-only.
  WriteBytes(file, UserFileBytes({InUseRecord(1, "ANN"), FreeRecord(2)}));
  const std::vector<uint8_t> before = ReadBytes(file);
  const child_process::ChildOutcome outcome = child_process::RunInChild([&] {
    std::string why = host_faults::EnterPrivateMountNamespace();
    if (why.empty()) why = host_faults::MountReadOnly(mounted);
    if (!why.empty()) return why;
    // Every command in this list has to write, either to the existing file or by making a new one,
    // so each must fail with the same reason. list only reads and must still work.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"add", file, "3"}, {"claim", file, "BOB"},
                                                  {"release", file, "1"}, {"delete", file, "2"},
                                                  {"unlock", file, "1"}, {"init", mounted + "/NEW.DAT"}}) {
      ExpectReason(RunStation(args), "read-only file system", args[0]);
    }
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(RunStation({"list", file}).status, 0) << "reading is no trouble";
    return std::string();
  }, 60);
  if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
  EXPECT_TRUE(outcome.passed) << outcome.trouble;
}

TEST_F(StationTest, WhatIsNoFileIsNamed) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
    const char* reason;
  };
  // Each of these could hang a program that simply opened and read it: opening a FIFO can wait for
  // its other end, and /dev/zero never comes to an end. The link also shows that the target is
  // judged, not the link itself.
  const Case cases[] = {
      {"a directory", [](const std::string& at) { std::filesystem::create_directory(at); }, "a directory"},
      {"a FIFO", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); }, "a FIFO"},
      {"a link to a device", [](const std::string& at) { std::filesystem::create_symlink("/dev/zero", at); },
       "a device"},
  };
  for (const Case& c : cases) {
    const std::string at = dir + "/" + c.name;
    c.make(at);
    const std::string reason = std::string("not a regular file: ") + c.reason;
    ExpectReason(RunStation({"claim", at, "BOB"}), reason, c.name);
    ExpectReason(RunStation({"list", at}), reason, c.name);
    const StationRun check = RunStation({"check", at});
    // check reports the same reason with status 3, its code for a file it could not check, where
    // claim and list exit 1.
    ExpectFailure(check, 3, c.name);
    EXPECT_NE(check.err.find(reason), std::string::npos) << check.err;
  }
}

}  // namespace
