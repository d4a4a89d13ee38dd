// A forked child that reports through its exit status and one pipe.
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace child_process {

namespace {

constexpr int SkippedStatus = 77;
// How long a killed child may take to be gone.
constexpr auto ReapTime = std::chrono::seconds(5);

// Failures recorded so far in the running test: a child starts with its
// parent's, and fails only by its own.
int FailuresSoFar() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return 0;
  const ::testing::TestResult* result = test->result();
  int failures = 0;
  for (int i = 0; i < result->total_part_count(); ++i) failures += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failures;
}

void WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

// Reads until the child's end of the pipe closes (it has ended) or the
// deadline passes; false on the deadline.
bool ReadUntilClosed(int fd, std::chrono::steady_clock::time_point deadline, std::string& text) {
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd waiting{fd, POLLIN, 0};
    int ready = poll(&waiting, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return false;
    if (ready < 0) return true;  // nothing more to learn from the pipe: wait for the child
    char buffer[256];
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return true;
    text.append(buffer, size_t(n));
  }
}

// The FUSE connections whose device the process holds open: the disks it
// serves itself (support/FaultyDisk.h).
std::vector<std::string> FuseConnectionsOf(pid_t pid) {
  std::vector<std::string> connections;
  const std::string fdinfo = "/proc/" + std::to_string(pid) + "/fdinfo";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(fdinfo, error)) {
    std::ifstream info(entry.path());
    for (std::string line; std::getline(info, line);) {
      if (line.starts_with("fuse_connection:")) connections.push_back(std::to_string(std::stoul(line.substr(16))));
    }
  }
  return connections;
}

// Aborts FUSE connections, from a process with a mount namespace of its own
// where the FUSE control file system is mounted: a call that its server had
// already taken when the server was killed waits for its answer even under
// SIGKILL, and ends only so.
void AbortFuseConnections(const std::vector<std::string>& connections) {
  if (connections.empty()) return;
  const pid_t helper = fork();
  if (helper == 0) {
    constexpr const char* Control = "/sys/fs/fuse/connections";
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("fusectl", Control, "fusectl", 0, nullptr) != 0)
      _exit(1);
    for (const std::string& connection : connections) {
      std::ofstream(std::string(Control) + "/" + connection + "/abort") << "1";
    }
    _exit(0);
  }
  if (helper > 0) waitpid(helper, nullptr, 0);
}

// Waits for pid to end until the deadline; false when it has not.
bool ReapUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, int* status) {
  for (;;) {
    const pid_t reaped = waitpid(pid, status, WNOHANG);
    if (reaped == pid || (reaped < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    usleep(10000);
  }
}

}  // namespace

ChildOutcome RunInChild(const std::function<std::string()>& body, int timeoutSeconds) {
  ChildOutcome outcome;
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    outcome.trouble = std::string("pipe: ") + std::strerror(errno);
    return outcome;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) {
    outcome.trouble = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return outcome;
  }
  if (pid == 0) {
    setpgid(0, 0);
    close(fds[0]);
    const int inherited = FailuresSoFar();
    const std::string skip = body();
    WriteAll(fds[1], skip);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(!skip.empty() ? SkippedStatus : FailuresSoFar() > inherited ? 1 : 0);
  }
  setpgid(pid, pid);  // whichever runs first: the group exists before it is killed
  close(fds[1]);
  std::string reason;
  const bool ended =
      ReadUntilClosed(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds), reason);
  close(fds[0]);
  // A child that has closed its end of the pipe has ended, or is ending: its
  // end can still hang in a file system's call, so it too is waited for a
  // bounded time. The group is killed while its leader is not reaped, so that
  // the group's id cannot have passed to another process.
  // Its FUSE connections are known only while its descriptors are there.
  const std::vector<std::string> connections = FuseConnectionsOf(pid);
  if (!ended) kill(-pid, SIGKILL);
  int status = 0;
  bool reaped = ReapUntil(pid, std::chrono::steady_clock::now() + ReapTime, &status);
  if (!reaped) {
    kill(-pid, SIGKILL);
    AbortFuseConnections(connections);
    reaped = ReapUntil(pid, std::chrono::steady_clock::now() + ReapTime, &status);
  }
  const std::string limit = "the child did not end within " + std::to_string(timeoutSeconds) + " s";
  if (!reaped) {
    outcome.trouble = limit + " and could not be ended (stuck in a call into the kernel); left behind";
  } else if (!ended) {
    outcome.trouble = limit + " and was killed";
  } else if (WIFSIGNALED(status)) {
    outcome.trouble = std::string("the child died of signal ") + strsignal(WTERMSIG(status));
  } else if (WIFEXITED(status) && WEXITSTATUS(status) == SkippedStatus) {
    outcome.skipReason = reason.empty() ? "skipped" : reason;
  } else if (WIFEXITED(status)) {
    outcome.passed = WEXITSTATUS(status) == 0;
    if (!outcome.passed) outcome.trouble = "checks failed in the child (see above)";
  }
  return outcome;
}

}  // namespace child_process
