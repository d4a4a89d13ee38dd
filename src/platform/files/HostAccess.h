// Who may use a host file or directory, for telling an administrator what to
// change: its owner, group and permission bits, and this login's place
// among them.
#pragma once
#include <string>

struct HostAccess {
  bool known = false;  // the entry could be looked at
  std::string login;   // this process's user
  std::string owner, group;
  unsigned mode = 0;  // permission bits, 07777
  bool isOwner = false, inGroup = false;
  bool groupIsRoot = false;  // the group is the super-user's (gid 0)
  // What this login may do, by the effective ids.
  bool mayRead = false, mayWrite = false, maySearch = false;
};
HostAccess HostAccessOf(const std::string& hostPath);
