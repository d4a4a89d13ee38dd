// Direct reads through an aligned bounce buffer. Block devices want the
// buffer, offset and length aligned to their logical block, some FUSE file
// systems to the page; a page covers both.
#include "platform/files/DirectReads.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr size_t Alignment = 4096;
constexpr size_t MaxCount = 65535;
// The span of any read of MaxCount bytes, widened to whole pages.
constexpr size_t BounceBytes = (MaxCount + 2 * Alignment - 1) / Alignment * Alignment;
alignas(Alignment) uint8_t Bounce[BounceBytes];

}  // namespace

bool SetDirectIo(int fd, bool on) {
  // F_SETFL sets only the status flags: access mode and close-on-exec stay.
  // The descriptors of this layer carry O_NONBLOCK and no other status flag.
  int result;
  while ((result = fcntl(fd, F_SETFL, O_NONBLOCK | (on ? O_DIRECT : 0))) != 0 && errno == EINTR) {
  }
  return result == 0;
}

ssize_t DirectRead(int fd, void* buffer, size_t count, off_t position) {
  count = std::min(count, MaxCount);
  if (count == 0) return 0;
  off_t first = position / off_t(Alignment) * off_t(Alignment);
  size_t skip = size_t(position - first);
  size_t span = (skip + count + Alignment - 1) / Alignment * Alignment;
  ssize_t got;
  while ((got = pread(fd, Bounce, span, first)) < 0)
    if (errno != EINTR) return -errno;
  size_t useful = size_t(got) > skip ? std::min(size_t(got) - skip, count) : 0;
  std::memcpy(buffer, Bounce + skip, useful);
  return ssize_t(useful);
}
