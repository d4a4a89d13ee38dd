// File system facts per device. Reading the mount table costs more than an
// open on a machine with many mounts, so only shared file systems, the only
// ones whose mount options can keep locks local, have it read, once.
#include "platform/files/FileSystems.h"

#include <fcntl.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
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

// Octal escapes of the mount table (\040 for a blank) back to bytes.
std::string Unescaped(std::string_view field) {
  std::string text;
  for (size_t i = 0; i < field.size(); ++i) {
    const std::string_view digits = field.substr(i + 1, 3);
    if (field[i] == '\\' && digits.size() == 3 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
      text += char((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
      i += 3;
      continue;
    }
    text += field[i];
  }
  return text;
}

// mount-id parent-id major:minor root mount-point options [optional...] - type source super-options
bool ParseMountLine(std::string_view line, MountEntry* entry, std::string* device) {
  NextField(line, ' ');
  NextField(line, ' ');
  *device = std::string(NextField(line, ' '));
  entry->root = Unescaped(NextField(line, ' '));
  entry->mountPoint = Unescaped(NextField(line, ' '));
  entry->mountOptions = std::string(NextField(line, ' '));
  size_t dash = line.find("- ");
  if (dash == std::string_view::npos) return false;
  line.remove_prefix(dash + 2);
  entry->type = std::string(NextField(line, ' '));
  entry->source = Unescaped(NextField(line, ' '));
  entry->superOptions = std::string(NextField(line, ' '));
  return true;
}

std::string DeviceText(dev_t device) { return std::to_string(major(device)) + ":" + std::to_string(minor(device)); }

// Calls each(entry) for every mount of device, until it answers true.
template <class Each>
bool AnyMountOf(std::string_view mountInfo, dev_t device, Each each) {
  const std::string wanted = DeviceText(device);
  while (!mountInfo.empty()) {
    MountEntry entry;
    std::string listed;
    if (ParseMountLine(NextField(mountInfo, '\n'), &entry, &listed) && listed == wanted && each(entry)) return true;
  }
  return false;
}

// What the mount table tells of device's mount: whether its locks stay
// local, and on GlusterFS the client's caches. Where the table cannot be
// read the locks are taken as they are; where the client's graph cannot be
// read its caches cannot be told, and the file is taken as it is.
void ReadMounts(dev_t device, FileSystemReport* report) {
  std::string mountInfo;
  if (!ReadWhole("/proc/self/mountinfo", &mountInfo)) return;
  report->locksStayLocal = report->shared && MountInfoKeepsLocksLocal(mountInfo, device);
  report->mountFound = FindMount(mountInfo, device, &report->mount);
  report->glusterfs = report->mountFound && report->mount.type == "fuse.glusterfs";
  if (report->glusterfs) report->caches = ReadGlusterCaches(report->mount.mountPoint);
}

FileSystemFacts Decide(int fd, dev_t device) {
  FileSystemReport report;
  struct statfs status;
  int result;
  while ((result = fstatfs(fd, &status)) != 0 && errno == EINTR) {
  }
  // A file system that cannot be told is taken as shared: coherent reads
  // cost a little more where they were not needed, stale ones lose seats.
  report.shared = result != 0 || SharedFileSystemType(long(status.f_type));
  if (report.shared) ReadMounts(device, &report);
  return {report.shared, report.locksStayLocal, report.glusterfs && report.caches.known && !report.caches.Coherent()};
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
  return AnyMountOf(mountInfo, device, [](const MountEntry& mount) {
    return MountKeepsLocksLocal(mount.type, mount.mountOptions) || MountKeepsLocksLocal(mount.type, mount.superOptions);
  });
}

bool FindMount(std::string_view mountInfo, dev_t device, MountEntry* entry) {
  bool found = false;
  AnyMountOf(mountInfo, device, [&](const MountEntry& mount) {
    if (!found || mount.root == "/") *entry = mount;
    found = true;
    return mount.root == "/";
  });
  return found;
}

FileSystemReport DescribeFileSystem(const std::string& hostPath) {
  FileSystemReport report;
  struct statfs status;
  struct stat file;
  if (stat(hostPath.c_str(), &file) != 0) return report;
  report.known = true;
  // As for the facts of an open: one that cannot be told is taken as shared.
  report.shared = statfs(hostPath.c_str(), &status) != 0 || SharedFileSystemType(long(status.f_type));
  ReadMounts(file.st_dev, &report);
  return report;
}
