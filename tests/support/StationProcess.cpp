// Starting kvstation with pipes for its standard streams.
#include "support/StationProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace station {

namespace {

// How long a holder may take to open the file; far beyond what it needs.
constexpr auto HoldDeadline = std::chrono::seconds(20);

// Both ends are close-on-exec, so a program started meanwhile gets no stray copy that would keep a
// stream open. When pipe2 fails, both stay -1. The ends are closed by whoever uses the pipe,
// through CloseFd.
struct Pipe {
  int read = -1, write = -1;
  Pipe() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) == 0) {
      read = fds[0];
      write = fds[1];
    }
  }
};

// Resets the descriptor to -1, so closing the same variable twice does nothing the second time.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The exit code, or -1 when a signal ended the process or waitpid failed. An interrupted wait is
// taken up again.
int WaitForExit(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads what is there; false at the end of the stream.
bool ReadSome(int fd, std::string& into) {
  char buffer[512];
  ssize_t n;
  do n = read(fd, buffer, sizeof buffer);
  while (n < 0 && errno == EINTR);
  // A read error counts as the end of the stream, like a read of 0 bytes.
  if (n <= 0) return false;
  into.append(buffer, size_t(n));
  return true;
}

}  // namespace

std::string StationProgram() { return KV_BUILD_DIR "/kvstation"; }

pid_t SpawnStation(const std::vector<std::string>& args, int in, int out, int err) {
  std::vector<std::string> argv = {StationProgram()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // Pointers are taken only once argv is complete: growing the vector could move the strings and
  // leave the pointers dangling.
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The copies made by dup2 lose close-on-exec, so they outlive the exec while the originals
  // close.
  posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
  pid_t pid = -1;
  if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

StationRun RunStation(const std::vector<std::string>& args) {
  StationRun run;
  Pipe in, out, err;
  const pid_t pid = SpawnStation(args, in.read, out.write, err.write);
  // The parent must drop its copies of the write ends, or the reads below would never see the end
  // of the output.
  CloseFd(in.read);
  CloseFd(in.write);  // no input: the commands read none
  CloseFd(out.write);
  CloseFd(err.write);
  if (pid < 0) {
    CloseFd(out.read);
    CloseFd(err.read);
    run.err = "cannot start " + StationProgram();
    return run;
  }
  // Both streams are drained together: reading one to its end first could leave the program
  // blocked on the other's full pipe.
  pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
  std::string* into[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      if (!ReadSome(fds[i].fd, *into[i])) {
        close(fds[i].fd);
        // poll skips negative descriptors, so the finished stream no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      }
    }
  }
  // Closes something only when poll failed and the loop broke off early.
  for (pollfd& fd : fds) CloseFd(fd.fd);
  run.status = WaitForExit(pid);
  return run;
}

StationHold::StationHold(const std::string& file, const std::string& access, const std::string& sharing) {
  Pipe in, out;
  pid = SpawnStation({"hold", file, access, sharing, "600"}, in.read, out.write, STDERR_FILENO);
  CloseFd(in.read);
  CloseFd(out.write);
  input = in.write;
  if (pid < 0) {
    CloseFd(out.read);
    CloseFd(input);
    return;
  }
  // "held" once the file is open; the end of the output when it was refused.
  std::string said;
  const auto deadline = std::chrono::steady_clock::now() + HoldDeadline;
  // Searches all the text so far, since "held\n" may arrive split over two reads.
  while (said.find("held\n") == std::string::npos) {
    using std::chrono::duration_cast, std::chrono::milliseconds;
    // Recomputed each round, so partial output or an interrupted poll does not extend the
    // deadline.
    const auto left = duration_cast<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd fd{out.read, POLLIN, 0};
    const int ready = poll(&fd, 1, int(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !ReadSome(out.read, said)) break;
  }
  held = said.find("held\n") != std::string::npos;
  CloseFd(out.read);
}

StationHold::~StationHold() { Release(); }

// Closing the input is the signal to let go, so it must come before the wait. A second call finds
// pid -1 and returns the stored status.
int StationHold::Release() {
  CloseFd(input);
  if (pid >= 0) {
    status = WaitForExit(pid);
    pid = -1;
  }
  return status;
}

}  // namespace station
