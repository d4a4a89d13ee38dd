/*
 * Each holder forks a child that runs its callback, sends the 16-bit result up one pipe, then
 * blocks on a second pipe until the parent closes it.
 */
#include "support/Holder.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/files/DosCodes.h"
#include "platform/files/DosFiles.h"

Holder::Holder(const std::function<uint16_t()>& take) {
  int toChild[2], fromChild[2];
  if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) std::abort();
  pid_ = fork();
  if (pid_ == 0) {
    close(toChild[1]);  // else the release would never arrive
    close(fromChild[0]);
    uint16_t code = take();
    if (write(fromChild[1], &code, sizeof code) != sizeof code) _exit(1);
    char ignored;
    while (read(toChild[0], &ignored, 1) < 0 && errno == EINTR) {  // until the write end closes
    }
    _exit(0);  // what was taken goes with the process
  }
  close(toChild[0]);
  // With this copy closed, a child that dies before answering gives the read below end of file,
  // hence 0xFFFF, not a hang.
  close(fromChild[1]);
  release_ = toChild[1];
  if (read(fromChild[0], &code_, sizeof code_) != sizeof code_) code_ = 0xFFFF;
  close(fromChild[0]);
}

Holder::~Holder() {
  // Must precede waitpid: this close is what ends the child's blocking read.
  close(release_);
  waitpid(pid_, nullptr, 0);
}

Holder HoldOpen(const std::string& path, uint16_t mode) {
  return Holder([&] {
    int16_t handle;
    return DosOpen(path.c_str(), mode, &handle);
  });
}

Holder HoldLock(const std::string& path, short type, off_t start, off_t length, int command) {
  return Holder([=]() -> uint16_t {
    // Left open on purpose, since closing fd would drop the lock.
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    // Zeroing also clears l_pid, which F_OFD_SETLK requires to be 0.
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return fd >= 0 && fcntl(fd, command, &lock) == 0 ? DosOk : DosGeneralFailure;
  });
}
