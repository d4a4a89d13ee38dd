// The test kit's child limit ends a child that hangs, wherever it hangs: in
// a read, in a lock, in a read that its own FUSE server never answers, or
// waiting for a program it started that blocks. Each case has a watchdog,
// so a kit that fails here fails at once instead of hanging the suite.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/ChildProcess.h"
#include "support/FaultyDisk.h"
#include "support/HostFaults.h"
#include "support/ScratchDir.h"
#include "support/Watchdog.h"

namespace {

bool LockWhole(int fd, int command) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  return fcntl(fd, command, &lock) == 0;
}

TEST(ChildLimits, EndAChildThatHangs) {
  ScratchDir scratch{"kvchildlimits"};
  const std::string dir = scratch.Root();
  const std::string locked = dir + "/LOCKED";
  std::ofstream(locked) << "x";
  const int holder = open(locked.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  ASSERT_TRUE(LockWhole(holder, F_OFD_SETLK));
  const std::string mountPoint = dir + "/disk";
  std::filesystem::create_directory(mountPoint);
  const std::string started = dir + "/STARTED";

  struct Case {
    const char* name;
    std::function<std::string()> hang;  // returns only why it cannot hang here
  };
  const Case cases[] = {
      {"in a read of a pipe nobody writes",
       [] {
         int fds[2];
         char byte;
         if (pipe(fds) != 0) return std::string("no pipe");
         (void)!read(fds[0], &byte, 1);
         return std::string();
       }},
      {"in a lock another holds",
       [&] {
         const int fd = open(locked.c_str(), O_RDWR | O_CLOEXEC);
         LockWhole(fd, F_OFD_SETLKW);
         return std::string();
       }},
      {"in a read its own FUSE server never answers",
       [&] {
         faulty_disk::FaultyDisk disk;
         faulty_disk::Faults faults;
         faults.readsHang = true;
         std::string why = host_faults::EnterPrivateMountNamespace();
         if (why.empty()) why = disk.Mount(mountPoint, "DATA", {1, 2, 3}, faults);
         if (!why.empty()) return why;
         const int fd = open((mountPoint + "/DATA").c_str(), O_RDONLY | O_CLOEXEC);
         char byte;
         (void)!read(fd, &byte, 1);
         return std::string();
       }},
      {"waiting for a program it started, which blocks in a read",
       [&] {
         int fds[2];
         if (pipe(fds) != 0) return std::string("no pipe");
         const pid_t cat = fork();
         if (cat == 0) {
           dup2(fds[0], STDIN_FILENO);
           execlp("cat", "cat", static_cast<char*>(nullptr));
           _exit(127);
         }
         std::ofstream(started) << cat;
         waitpid(cat, nullptr, 0);  // its input never ends: the child holds the write end
         return std::string();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Watchdog watchdog(std::chrono::seconds(30), c.name);
    const child_process::ChildOutcome outcome = child_process::RunInChild(c.hang, 1);
    if (!outcome.skipReason.empty()) {
      std::printf("skipped: %s\n", outcome.skipReason.c_str());
      continue;
    }
    EXPECT_FALSE(outcome.passed);
    EXPECT_NE(outcome.trouble.find("was killed"), std::string::npos) << outcome.trouble;
  }
  // The program the child started went with it (gone, or a zombie that
  // nobody is left to reap).
  pid_t cat = 0;
  std::ifstream(started) >> cat;
  ASSERT_GT(cat, 0);
  std::string stat;
  std::getline(std::ifstream("/proc/" + std::to_string(cat) + "/stat"), stat);
  EXPECT_TRUE(stat.empty() || stat.find(") Z ") != std::string::npos) << "cat is still running: " << stat;
  close(holder);
}

}  // namespace
