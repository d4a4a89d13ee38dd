// File system facts per device. Reading the mount table costs more than an
// open on a machine with many mounts, so only shared file systems, the only
// ones whose mount options can keep locks local, have it read, once.
#include "platform/files/FileSystems.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string_view NextField(std::string_view& text, char separator) {
  size_t end = text.find(separator);
  std::string_view field = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return field;
}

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

FileSystemFacts FileSystemOf(int fd, dev_t device) {
  static std::vector<std::pair<dev_t, FileSystemFacts>> known;
  for (const auto& [knownDevice, facts] : known)
    if (knownDevice == device) return facts;
  known.emplace_back(device, Decide(fd, device));
  return known.back().second;
}

bool MountKeepsLocksLocal(std::string_view fsType, std::string_view options) {
  struct LocalOption {
    std::string_view fsPrefix, option;
  };
  // A FUSE file system that does not implement locks has the kernel keep
  // them, on this machine only; sshfs is the one its type tells.
  static constexpr std::string_view LocalFuseTypes[] = {"fuse.sshfs"};
  for (std::string_view local : LocalFuseTypes)
    if (fsType == local) return true;
  // local_lock=none (shown by default) and =flock still pass fcntl locks on.
  static constexpr LocalOption LocalOptions[] = {
      {"nfs", "nolock"}, {"nfs", "local_lock=posix"}, {"nfs", "local_lock=all"},
      {"cifs", "nobrl"}, {"smb3", "nobrl"},
  };
  while (!options.empty()) {
    std::string_view option = NextField(options, ',');
    for (const LocalOption& local : LocalOptions)
      if (fsType.starts_with(local.fsPrefix) && option == local.option) return true;
  }
  return false;
}

bool MountInfoKeepsLocksLocal(std::string_view mountInfo, dev_t device) {
  std::string wanted = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  while (!mountInfo.empty()) {
    // mount-id parent-id major:minor root mount-point options [optional...] - type source super-options
    std::string_view line = NextField(mountInfo, '\n');
    NextField(line, ' ');
    NextField(line, ' ');
    if (NextField(line, ' ') != wanted) continue;
    NextField(line, ' ');
    NextField(line, ' ');
    std::string_view mountOptions = NextField(line, ' ');
    size_t dash = line.find("- ");
    if (dash == std::string_view::npos) continue;
    line.remove_prefix(dash + 2);
    std::string_view fsType = NextField(line, ' ');
    NextField(line, ' ');
    std::string_view superOptions = NextField(line, ' ');
    if (MountKeepsLocksLocal(fsType, mountOptions) || MountKeepsLocksLocal(fsType, superOptions)) return true;
  }
  return false;
}
