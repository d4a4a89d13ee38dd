// A forked child that reports through its exit status and one pipe.
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace child_process {

namespace {

constexpr int SkippedStatus = 77;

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
    close(fds[0]);
    const int inherited = FailuresSoFar();
    const std::string skip = body();
    WriteAll(fds[1], skip);
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(!skip.empty() ? SkippedStatus : FailuresSoFar() > inherited ? 1 : 0);
  }
  close(fds[1]);
  std::string reason;
  const bool ended =
      ReadUntilClosed(fds[0], std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds), reason);
  close(fds[0]);
  if (!ended) kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!ended) {
    outcome.trouble = "the child did not end within " + std::to_string(timeoutSeconds) + " s and was killed";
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
