// File system facts per device. Reading the mount table costs more than an
// open on a machine with many mounts, so only shared file systems, the only
// ones whose mount options can keep locks local, have it read, once.
#include "platform/FileSystems.h"

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSharing.h"

namespace {

bool ReadWhole(const char* path, std::string* text) {
  int fd;
  while ((fd = open(path, O_RDONLY | O_CLOEXEC)) < 0)
    if (errno != EINTR) return false;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) != 0) {
    if (got > 0)
      text->append(buffer, size_t(got));
    else if (errno != EINTR)
      break;
  }
  close(fd);
  return got == 0;
}

FileSystemFacts Decide(int fd, dev_t device) {
  FileSystemFacts facts;
  struct statfs status;
  int result;
  while ((result = fstatfs(fd, &status)) != 0 && errno == EINTR) {
  }
  // A file system that cannot be told is taken as shared: coherent reads
  // cost a little more where they were not needed, stale ones lose seats.
  facts.shared = result != 0 || SharedFileSystemType(long(status.f_type));
  // Where the mount table cannot be read the locks are taken as they are.
  std::string mountInfo;
  facts.locksStayLocal = facts.shared && ReadWhole("/proc/self/mountinfo", &mountInfo) &&
                         MountInfoKeepsLocksLocal(mountInfo, device);
  return facts;
}

}  // namespace

bool SharedFileSystemType(long type) {
  static constexpr long SharedTypes[] = {
      0x6969,      // NFS
      0x517B,      // SMB
      0xFF534D42,  // CIFS
      0xFE534D42,  // SMB2
      0x65735546,  // FUSE
      0x00C36400,  // Ceph
      0x01021997,  // 9P
      0x5346414F,  // AFS
      0x6B414653,  // kernel AFS
      0x73757245,  // Coda
  };
  return std::find(std::begin(SharedTypes), std::end(SharedTypes), type) != std::end(SharedTypes);
}

const FileSystemFacts& FileSystemOf(int fd, dev_t device) {
  static std::vector<std::pair<dev_t, FileSystemFacts>> known;
  for (const auto& [knownDevice, facts] : known)
    if (knownDevice == device) return facts;
  known.emplace_back(device, Decide(fd, device));
  return known.back().second;
}
