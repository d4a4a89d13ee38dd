// DOS file handles over host descriptors, with sharing modes enforced
// between processes.
#include "platform/files/DosFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/files/DirectReads.h"
#include "platform/files/DosPaths.h"
#include "platform/files/FileSharing.h"
#include "platform/files/FileSystems.h"

namespace {

// Handles 0 to 4 are the standard devices of a DOS process; a process has
// 20 handles in all.
constexpr int16_t FirstHandle = 5;
constexpr int16_t HandleLimit = 20;

constexpr uint8_t TextEnd = 0x1A;

// How a handle's reads reach the bytes the file server holds.
enum class ReadPath {
  Cached,    // a local file system: the page cache is the file
  Direct,    // a shared one: O_DIRECT, on except between a write and the next read
  Uncached,  // a shared one that refuses O_DIRECT: cached pages dropped before each read
};

struct OpenFile {
  int fd = -1;
  bool canRead = false, canWrite = false;
  bool text = false;
  bool written = false;  // so the close must commit
  ReadPath readPath = ReadPath::Cached;
  bool directOn = false;
  off_t position = 0;  // kept here, so that every transfer is one pread or pwrite
  uint16_t mode = 0;   // as opened: what its sharing holds are
};
OpenFile files[HandleLimit - FirstHandle];
uint16_t openRefusal = DosOk;
std::string refusedPath;

OpenFile* FileOf(int16_t handle) {
  if (handle < FirstHandle || handle >= HandleLimit) return nullptr;
  OpenFile* file = &files[handle - FirstHandle];
  return file->fd >= 0 ? file : nullptr;
}

// Opens host only if it is a regular file, as the descriptor's own status
// tells (anything else does not exist: -ENOENT). O_NONBLOCK stays on: it
// changes nothing for a regular file, and a FIFO or device at the path
// cannot make the open wait. Answers the descriptor, or -errno; its status
// goes to *opened.
int OpenRegular(const std::string& host, int access, struct stat* opened) {
  int fd;
  while ((fd = open(host.c_str(), access | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) < 0)
    if (errno != EINTR) return -errno;
  if (fstat(fd, opened) != 0 || !S_ISREG(opened->st_mode)) {
    close(fd);
    return -ENOENT;
  }
  return fd;
}

// A writable descriptor of the same file as opened (the path may have been
// changed since) for the sharing gate when the handle itself is read-only;
// -1 where the file cannot be opened for writing (a read-only medium or
// file), which is no error of the open.
int OpenGate(const std::string& host, const struct stat& opened) {
  struct stat status;
  int gateFd = OpenRegular(host, O_RDWR, &status);
  if (gateFd >= 0 && (status.st_dev != opened.st_dev || status.st_ino != opened.st_ino)) {
    close(gateFd);
    return -1;
  }
  return gateFd < 0 ? -1 : gateFd;
}

// The descriptor that takes the gate for an open of mode on fd: fd itself
// when it is writable. A read-only open that does not deny read sets its
// holds first and then finds the gate free instead (see TakeSharing), which
// spares a second open: such opens never conflict with one another, so two
// of them deciding at once cannot refuse each other.
int GateFor(const std::string& host, int fd, const struct stat& opened, uint16_t mode) {
  if ((mode & 0x07) != OpenRead) return fd;
  return ShareHolds(mode) & (1u << ShareDeniesRead) ? OpenGate(host, opened) : -1;
}

// The size the server holds: a forced statx asks it where the client caches
// attributes. 0, or the errno.
int ServerSize(int fd, off_t* size) {
  struct statx status;
  int result;
  while ((result = statx(fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_SIZE, &status)) != 0 && errno == EINTR) {
  }
  if (result != 0) return errno;
  *size = off_t(status.stx_size);
  return 0;
}

// Across machines, once an open is decided, reads return what the file
// server holds, bytes and size, never what this machine cached before: on a
// network or FUSE file system the handle reads with O_DIRECT (its clients may
// serve stale pages and sizes, and FUSE clients do not drop them on taking a
// lock), or where O_DIRECT is refused drops the cached pages before each
// read. Local file systems need neither: their page cache is the file.
ReadPath ChooseReadPath(int fd, dev_t device, bool canRead) {
  if (!canRead || !FileSystemOf(fd, device).shared) return ReadPath::Cached;
  // A FUSE client cuts even a direct read at the size it cached: have it
  // ask the server once the open is decided.
  off_t size;
  ServerSize(fd, &size);
  return SetDirectIo(fd, true) ? ReadPath::Direct : ReadPath::Uncached;
}

// One pread at the handle's position, by the handle's read path: the bytes
// read, or -errno.
ssize_t ReadAt(OpenFile* file, void* buffer, uint16_t count) {
  if (file->readPath == ReadPath::Direct) {
    if (!file->directOn) file->directOn = SetDirectIo(file->fd, true);
    if (file->directOn) {
      ssize_t n = DirectRead(file->fd, buffer, count, file->position);
      if (n != -EINVAL) return n;
      // Refused at the read after all: drop to the uncached path for good.
      file->directOn = !SetDirectIo(file->fd, false);
      if (file->directOn) return n;
    }
    file->readPath = ReadPath::Uncached;
  }
  if (file->readPath == ReadPath::Uncached) posix_fadvise(file->fd, 0, 0, POSIX_FADV_DONTNEED);
  ssize_t n;
  do n = pread(file->fd, buffer, count, file->position);
  while (n < 0 && errno == EINTR);
  return n < 0 ? -errno : n;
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
  HostNoteError(0);  // what went wrong before this open is no reason for what follows
  if (!ValidMode(mode)) return DosInvalidAccess;
  int16_t slot = FirstHandle;
  while (slot < HandleLimit && files[slot - FirstHandle].fd >= 0) ++slot;
  if (slot == HandleLimit) return DosTooManyOpen;

  // The path as written first: the open itself tells whether it is there.
  // Names that need DOS's matching, or a path that is not there, are left to
  // the resolution, which decides and reports them.
  uint16_t access = mode & 0x07;
  // A write-only handle still reads the host file: it must hold read locks.
  const int flags = access == OpenRead ? O_RDONLY : O_RDWR;
  ResolvedPath resolved;
  struct stat status;
  uint16_t code = ExactHostPath(path, &resolved);
  if (code != DosOk && code != DosFileNotFound) return code;
  int fd = code == DosOk ? OpenRegular(resolved.host, flags, &status) : -ENOENT;
  if (fd == -ENOENT || fd == -ENOTDIR) {
    if (uint16_t walked = ResolveDosPath(path, DosTarget::File, &resolved)) return walked;
    fd = OpenRegular(resolved.host, flags, &status);
  }
  if (fd < 0) return HostCallError(-fd);
  int gateFd = GateFor(resolved.host, fd, status, mode);
  code = TakeSharing(fd, gateFd, mode, status.st_dev);
  if (gateFd >= 0 && gateFd != fd) close(gateFd);
  if (code) {
    close(fd);
    openRefusal = code;
    refusedPath = resolved.host;
    return DosAccessDenied;  // as DOS 3 answers every refusal over sharing
  }
  ReadPath readPath = ChooseReadPath(fd, status.st_dev, access != OpenWrite);
  files[slot - FirstHandle] = {fd,    access != OpenWrite, access != OpenRead, (mode & OpenText) != 0, false,
                               readPath, readPath == ReadPath::Direct, 0, mode};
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
  ssize_t n = ReadAt(file, bytes, count);
  if (n < 0) return HostCallError(int(-n));
  uint16_t got = uint16_t(n);
  // The end-of-text byte stays unread, so every later read stops at it too.
  if (auto* end = file->text ? static_cast<uint8_t*>(std::memchr(bytes, TextEnd, got)) : nullptr)
    got = uint16_t(end - bytes);
  file->position += got;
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
    if (ftruncate(file->fd, file->position) != 0) return HostCallError(errno);
    file->written = true;
    return DosOk;
  }
  // A write never rewrites bytes the caller did not ask to write: a direct
  // write would have to be widened to whole blocks, so writes go through the
  // page cache, which sends a network server exactly the bytes written, and
  // reach the server by the close's fdatasync.
  if (file->directOn) file->directOn = !SetDirectIo(file->fd, false);
  if (file->directOn) return HostCallError(errno);
  auto* bytes = static_cast<const uint8_t*>(buffer);
  uint16_t done = 0;
  while (done < count) {
    ssize_t n = pwrite(file->fd, bytes + done, count - done, file->position + done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A full disk after some bytes is a short transfer, as on DOS.
      if (done == 0) return n < 0 ? HostCallError(errno) : DosDiskFull;
      HostNoteError(n < 0 ? errno : ENOSPC);
      break;
    }
    done = uint16_t(done + n);
    file->written = true;
  }
  file->position += done;
  *transferred = done;
  return DosOk;
}

uint16_t DosSeek(int16_t handle, int32_t offset, uint8_t origin, int32_t* position) {
  OpenFile* file = FileOf(handle);
  if (!file) return DosInvalidHandle;
  off_t base = 0;
  if (origin == SeekCurrent) {
    base = file->position;
  } else if (origin == SeekEnd) {
    off_t size;
    if (int error = ServerSize(file->fd, &size)) return HostCallError(error);
    base = size;
  } else if (origin != SeekStart) {
    return DosInvalidFunction;
  }
  off_t target = base + offset;
  if (target < 0) return DosNegativeSeek;
  if (target > INT32_MAX) return DosGeneralFailure;  // beyond what the position can report
  file->position = target;
  *position = int32_t(target);
  return DosOk;
}

uint16_t DosCommit(int16_t handle) {
  OpenFile* file = FileOf(handle);
  if (!file) return DosInvalidHandle;
  if (!file->written) return DosOk;
  int result;
  do result = fdatasync(file->fd);
  while (result != 0 && errno == EINTR);
  if (result != 0) return HostCallError(errno);
  file->written = false;  // nothing left for the close to commit
  return DosOk;
}

uint16_t DosClose(int16_t handle) {
  OpenFile* file = FileOf(handle);
  if (!file) return DosInvalidHandle;
  uint16_t code = DosCommit(handle);
  // Never retried: on Linux the descriptor is gone even when close fails.
  if (close(file->fd) != 0 && errno != EINTR && code == DosOk) code = HostCallError(errno);
  *file = OpenFile{};
  return code;
}

uint16_t DosOpenRefusal() { return openRefusal; }

bool HostSharingKept(int16_t handle) {
  OpenFile* file = FileOf(handle);
  return file && SharingHoldsSeen(file->fd, file->mode);
}

const std::string& DosOpenRefusedPath() { return refusedPath; }

bool HostFileExists(const char* path) {
  ResolvedPath resolved;
  if (ResolveDosPath(path, DosTarget::File, &resolved) != DosOk) return false;
  struct stat status;
  if (int error = ResolvedStatus(resolved, &status)) {
    HostCallError(error);  // only for its critical error, if this is one
    return false;
  }
  return S_ISREG(status.st_mode);
}
