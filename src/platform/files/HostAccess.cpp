/*
 * Looks a path up with one stat and sets its owner and group against this process's effective ids,
 * giving each id by name or, where the databases have no entry, as its decimal number.
 */
#include "platform/files/HostAccess.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

std::string UserName(uid_t uid) {
  const passwd* entry = getpwuid(uid);
  return entry ? entry->pw_name : std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  const group* entry = getgrgid(gid);
  return entry ? entry->gr_name : std::to_string(gid);
}

bool InGroup(gid_t gid) {
  // Checked first because getgroups need not list the effective group.
  if (getegid() == gid) return true;
  const int count = getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<size_t>(count));
  const int got = getgroups(count, groups.data());
  return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

}  // namespace

HostAccess HostAccessOf(const std::string& hostPath) {
  HostAccess access;
  access.login = UserName(geteuid());
  struct stat status;
  // On failure only login is filled in and known stays false.
  if (stat(hostPath.c_str(), &status) != 0) return access;
  access.known = true;
  access.owner = UserName(status.st_uid);
  access.group = GroupName(status.st_gid);
  access.isOwner = status.st_uid == geteuid();
  access.inGroup = InGroup(status.st_gid);
  access.groupIsRoot = status.st_gid == 0;
  // AT_EACCESS is needed because faccessat otherwise tests the real ids.
  access.mayRead = faccessat(AT_FDCWD, hostPath.c_str(), R_OK, AT_EACCESS) == 0;
  return access;
}
