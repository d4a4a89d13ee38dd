// DOS file handles over host descriptors, with sharing modes enforced
// between processes.
#include "platform/DosFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/DosPaths.h"
#include "platform/FileSharing.h"

namespace {

// Handles 0 to 4 are the standard devices of a DOS process; a process has
// 20 handles in all.
constexpr int16_t FirstHandle = 5;
constexpr int16_t HandleLimit = 20;

constexpr uint8_t TextEnd = 0x1A;

struct OpenFile {
  int fd = -1;
  bool canRead = false, canWrite = false;
  bool text = false;
  bool written = false;  // so the close must commit
};
OpenFile files[HandleLimit - FirstHandle];
uint16_t openRefusal = DosOk;

OpenFile* FileOf(int16_t handle) {
  if (handle < FirstHandle || handle >= HandleLimit) return nullptr;
  OpenFile* file = &files[handle - FirstHandle];
  return file->fd >= 0 ? file : nullptr;
}

// Opens without blocking (a FIFO would wait for its other end) and without
// taking a terminal as controlling terminal. Answers the descriptor, or
// -errno; anything but a regular file does not exist (-ENOENT).
int OpenRegular(const char* host, int access) {
  int fd;
  while ((fd = open(host, access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) < 0)
    if (errno != EINTR) return -errno;
  struct stat status;
  int flags = fcntl(fd, F_GETFL);
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    close(fd);
    return -ENOENT;
  }
  return fd;
}

// A writable descriptor of the same file for the sharing gate when the handle
// itself is read-only; -1 where the file cannot be opened for writing (a
// read-only medium or file), which is no error of the open.
int OpenGate(const char* host, int fd) {
  int gateFd = OpenRegular(host, O_RDWR);
  struct stat handleStatus, gateStatus;
  if (gateFd >= 0 && (fstat(fd, &handleStatus) != 0 || fstat(gateFd, &gateStatus) != 0 ||
                      handleStatus.st_dev != gateStatus.st_dev || handleStatus.st_ino != gateStatus.st_ino)) {
    close(gateFd);
    gateFd = -1;
  }
  return gateFd < 0 ? -1 : gateFd;
}

bool ValidMode(uint16_t mode) {
  constexpr uint16_t NoInherit = 0x80;  // meaningless here: nothing is inherited across exec
  return (mode & 0x07) <= OpenReadWrite && (mode & 0x70) <= ShareDenyNone &&
         (mode & ~(0x07 | 0x70 | NoInherit | OpenText)) == 0;
}

}  // namespace

uint16_t DosOpen(const char* path, uint16_t mode, int16_t* handle) {
  *handle = -1;
  openRefusal = DosOk;
  if (!ValidMode(mode)) return DosInvalidAccess;
  int16_t slot = FirstHandle;
  while (slot < HandleLimit && files[slot - FirstHandle].fd >= 0) ++slot;
  if (slot == HandleLimit) return DosTooManyOpen;

  ResolvedPath resolved;
  if (uint16_t code = ResolveDosPath(path, DosTarget::File, &resolved)) return code;
  uint16_t access = mode & 0x07;
  // A write-only handle still reads the host file: it must hold read locks.
  int fd = OpenRegular(resolved.host.c_str(), access == OpenRead ? O_RDONLY : O_RDWR);
  if (fd < 0) return HostCallError(-fd);
  int gateFd = access == OpenRead ? OpenGate(resolved.host.c_str(), fd) : fd;
  uint16_t code = TakeSharing(fd, gateFd, mode);
  if (gateFd >= 0 && gateFd != fd) close(gateFd);
  if (code) {
    close(fd);
    openRefusal = code;
    return DosAccessDenied;  // as DOS 3 answers every refusal over sharing
  }
  files[slot - FirstHandle] = {fd, access != OpenWrite, access != OpenRead, (mode & OpenText) != 0, false};
  *handle = slot;
  return DosOk;
}

uint16_t DosRead(int16_t handle, void* buffer, uint16_t count, uint16_t* transferred) {
  *transferred = 0;
  OpenFile* file = FileOf(handle);
  if (!file) return DosInvalidHandle;
  if (!file->canRead) return DosAccessDenied;
  // Handles are regular files only, which read short only at their end: one
  // read answers (asking again would cost a round trip on a network drive).
  auto* bytes = static_cast<uint8_t*>(buffer);
  ssize_t n;
  do n = read(file->fd, bytes, count);
  while (n < 0 && errno == EINTR);
  if (n < 0) return HostCallError(errno);
  uint16_t got = uint16_t(n);
  if (file->text) {
    // The end-of-text byte stays unread, so every later read stops at it too.
    if (auto* end = static_cast<uint8_t*>(std::memchr(bytes, TextEnd, got))) {
      uint16_t kept = uint16_t(end - bytes);
      if (lseek(file->fd, off_t(kept) - got, SEEK_CUR) < 0) return HostCallError(errno);
      got = kept;
    }
  }
  *transferred = got;
  return DosOk;
}

uint16_t DosWrite(int16_t handle, const void* buffer, uint16_t count, uint16_t* transferred) {
  *transferred = 0;
  OpenFile* file = FileOf(handle);
  if (!file) return DosInvalidHandle;
  if (!file->canWrite) return DosAccessDenied;
  if (count == 0) {
    // As DOS does, a write of no bytes cuts or extends the file to the position.
    off_t position = lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ftruncate(file->fd, position) != 0) return HostCallError(errno);
    file->written = true;
    return DosOk;
  }
  auto* bytes = static_cast<const uint8_t*>(buffer);
  uint16_t done = 0;
  while (done < count) {
    ssize_t n = write(file->fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A full disk after some bytes is a short transfer, as on DOS.
      if (done == 0) return n < 0 ? HostCallError(errno) : DosDiskFull;
      break;
    }
    done = uint16_t(done + n);
    file->written = true;
  }
  *transferred = done;
  return DosOk;
}

uint16_t DosSeek(int16_t handle, int32_t offset, uint8_t origin, int32_t* position) {
  OpenFile* file = FileOf(handle);
  if (!file) return DosInvalidHandle;
  off_t base = 0;
  if (origin == SeekCurrent) {
    base = lseek(file->fd, 0, SEEK_CUR);
  } else if (origin == SeekEnd) {
    struct stat status;
    base = fstat(file->fd, &status) == 0 ? status.st_size : -1;
  } else if (origin != SeekStart) {
    return DosInvalidFunction;
  }
  if (base < 0) return HostCallError(errno);
  off_t target = base + offset;
  if (target < 0) return DosNegativeSeek;
  if (target > INT32_MAX) return DosGeneralFailure;  // beyond what the position can report
  if (lseek(file->fd, target, SEEK_SET) < 0) return HostCallError(errno);
  *position = int32_t(target);
  return DosOk;
}

uint16_t DosClose(int16_t handle) {
  OpenFile* file = FileOf(handle);
  if (!file) return DosInvalidHandle;
  uint16_t code = DosOk;
  if (file->written) {
    int result;
    do result = fdatasync(file->fd);
    while (result != 0 && errno == EINTR);
    if (result != 0) code = HostCallError(errno);
  }
  // Never retried: on Linux the descriptor is gone even when close fails.
  if (close(file->fd) != 0 && errno != EINTR && code == DosOk) code = HostCallError(errno);
  *file = OpenFile{};
  return code;
}

uint16_t DosOpenRefusal() { return openRefusal; }

bool HostFileExists(const char* path) {
  ResolvedPath resolved;
  if (ResolveDosPath(path, DosTarget::File, &resolved) != DosOk) return false;
  struct stat status;
  if (stat(resolved.host.c_str(), &status) == 0) return S_ISREG(status.st_mode);
  HostCallError(errno);  // only for its critical error, if this is one
  return false;
}
