// Read-only media, unprivileged access, mount tables and file-size limits,
// made for real in the calling process.
#include "support/HostFaults.h"

#include <dirent.h>
#include <linux/capability.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace host_faults {

namespace {

std::string Failed(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  file.close();
  return bool(file);
}

// Links every entry of from, but those left out, into the directory to.
bool LinkEntries(const std::string& from, const std::string& to, std::initializer_list<std::string_view> leftOut) {
  DIR* dir = opendir(from.c_str());
  if (!dir) return false;
  bool linked = true;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || std::find(leftOut.begin(), leftOut.end(), name) != leftOut.end()) continue;
    const std::string target = from + "/" + entry->d_name;
    if (symlink(target.c_str(), (to + "/" + entry->d_name).c_str()) != 0) linked = false;
  }
  closedir(dir);
  return linked;
}

// The flags a remount must keep: inside a user namespace the kernel refuses
// a remount that would clear a flag the outer mount has.
unsigned long KeptMountFlags(const std::string& path) {
  struct statvfs status;
  if (statvfs(path.c_str(), &status) != 0) return 0;
  struct FlagPair {
    unsigned long stat, mount;
  };
  static constexpr FlagPair Pairs[] = {
      {ST_NOSUID, MS_NOSUID},   {ST_NODEV, MS_NODEV},           {ST_NOEXEC, MS_NOEXEC},
      {ST_NOATIME, MS_NOATIME}, {ST_NODIRATIME, MS_NODIRATIME}, {ST_RELATIME, MS_RELATIME},
  };
  unsigned long flags = 0;
  for (const FlagPair& pair : Pairs)
    if (status.f_flag & pair.stat) flags |= pair.mount;
  return flags;
}

std::string SetFileSizeLimit(bool lift, rlim_t bytes) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0) return Failed("getrlimit");
  limit.rlim_cur = lift ? limit.rlim_max : bytes;
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return Failed("setrlimit");
  return "";
}

}  // namespace

std::string ObeyPermissionBits() {
  if (geteuid() != 0) return "";
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &header, data) != 0) return Failed("capget");
  for (__user_cap_data_struct& set : data) set.effective = 0;
  if (syscall(SYS_capset, &header, data) != 0) return Failed("capset");
  return "";
}

std::string EnterPrivateMountNamespace() {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return Failed("no mount namespace here (unshare)");
    if (!WriteText("/proc/self/setgroups", "deny") ||
        !WriteText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !WriteText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return "no user namespace mapping here";
  }
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return Failed("mount --make-rprivate /");
  return "";
}

std::string MountReadOnly(const std::string& directory) {
  const unsigned long kept = KeptMountFlags(directory);
  if (mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr) != 0) return Failed("bind mount");
  if (mount(nullptr, directory.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | kept, nullptr) != 0)
    return Failed("read-only remount");
  return "";
}

std::string MountSmallDisk(const std::string& directory, size_t bytes) {
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (mount("kvsmall", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    return Failed("tmpfs of " + std::to_string(bytes) + " bytes");
  }
  return "";
}

// Every other entry of /proc, and of each reader's own /proc/self, stays
// reachable through links into a real proc mounted below the tmpfs: programs
// started from here (a sanitizer's runtime reads its maps at start, the host
// finds its executable) see a working /proc but for the mount table.
std::string ShowMountInfo(const std::string& text) {
  if (mount("kvproc", "/proc", "tmpfs", 0, "mode=0755") != 0) return Failed("tmpfs over /proc");
  if (mkdir("/proc/.real", 0555) != 0 || mount("proc", "/proc/.real", "proc", 0, nullptr) != 0)
    return Failed("proc below the tmpfs");
  if (!LinkEntries("/proc/.real", "/proc", {"self", "thread-self"})) return Failed("links into /proc");
  if (mkdir("/proc/self", 0755) != 0) return Failed("mkdir /proc/self");
  if (!LinkEntries("/proc/.real/self", "/proc/self", {"mountinfo"})) return Failed("links into /proc/self");
  if (!WriteText("/proc/self/mountinfo", text)) return "cannot write the mount table";
  return "";
}

std::string DeviceNumber(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) != 0) return "";
  return std::to_string(major(status.st_dev)) + ":" + std::to_string(minor(status.st_dev));
}

std::string LimitFileSize(off_t bytes) {
  return SetFileSizeLimit(false, rlim_t(bytes));
}

std::string LiftFileSizeLimit() { return SetFileSizeLimit(true, 0); }

}  // namespace host_faults
