/*
 * Runs kvstation with a pipe on its standard input and another on its standard output. ReadSome
 * moves what arrives into output_, driven by WaitForOutput and Wait. Ended and Wait both collect
 * the exit status, and reaped_ keeps them from doing so twice.
 */
#include "StationChild.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "support/StationProcess.h"

StationChild::StationChild(const std::vector<std::string>& args) {
  int in[2], out[2];
  // Close-on-exec keeps these ends out of other children, where a copy would hold the pipe open.
  if (pipe2(in, O_CLOEXEC) != 0) return;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return;
  }
  pid_ = station::SpawnStation(args, in[0], out[1]);
  close(in[0]);
  // While this process kept the write end, reading would never reach the end of the output.
  close(out[1]);
  input_ = in[1];
  output_fd_ = out[0];
}

StationChild::~StationChild() {
  if (pid_ > 0 && !reaped_) {
    // Killed first, or Wait would last until the child ended by itself.
    Signal(SIGKILL);
    Wait();
  }
  if (output_fd_ >= 0) close(output_fd_);
}

bool StationChild::ReadSome(int timeoutMs) {
  if (output_fd_ < 0) return false;
  pollfd fd{output_fd_, POLLIN, 0};
  const int ready = poll(&fd, 1, timeoutMs);
  if (ready < 0) return errno == EINTR;
  // A timeout is no end of output; the caller checks its own deadline.
  if (ready == 0) return true;
  char buffer[512];
  const ssize_t n = read(output_fd_, buffer, sizeof buffer);
  if (n < 0) return errno == EINTR;
  if (n == 0) {
    close(output_fd_);
    output_fd_ = -1;
    return false;
  }
  output_.append(buffer, static_cast<size_t>(n));
  return true;
}

bool StationChild::WaitForOutput(const std::string& text, std::chrono::seconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (output_.find(text) == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadSome(static_cast<int>(left.count()))) break;
  }
  return output_.find(text) != std::string::npos;
}

bool StationChild::Ended() {
  if (reaped_ || pid_ < 0) return true;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
  reaped_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

int StationChild::Wait() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  // Drained before waitpid, because a child blocked on a full pipe would never exit.
  while (ReadSome(-1)) {
  }
  if (!reaped_ && pid_ > 0) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  return status_;
}

void StationChild::Signal(int signal) const {
  // Once reaped, the process id may belong to another process.
  if (pid_ > 0 && !reaped_) kill(pid_, signal);
}
