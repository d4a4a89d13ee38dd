// Who may use a host file or directory, for telling an administrator what to
// change: its owner, group and permission bits, and this login's place
// among them.
#pragma once
#include <string>

struct HostAccess {
  bool known = false;  // the entry could be looked at
  std::string login;   // this process's user
  std::string owner, group;
  bool isOwner = false, inGroup = false;
  bool groupIsRoot = false;  // the group is the super-user's (gid 0)
  // Whether this login may read it, by the effective ids.
  bool mayRead = false;
};
HostAccess HostAccessOf(const std::string& hostPath);
