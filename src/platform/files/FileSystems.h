// What the host must know of the file system a file lives on, decided once
// per device for the life of the process: whether another machine may change
// the file behind this machine's caches, whether locks stay on this
// machine, and whether a GlusterFS client's caches serve stale data.
#pragma once
#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/files/GlusterCaches.h"

struct FileSystemFacts {
  bool shared = false;          // a network or FUSE file system
  bool locksStayLocal = false;  // its locks are not seen by other machines
  bool clientCaches = false;    // a GlusterFS client whose caches serve stale data
};

// The facts of the file system of descriptor fd, whose file is on device
// (st_dev). The first call for a device asks statfs, and only for a shared
// file system the mount table (and for GlusterFS the client's graph); later
// calls ask nothing.
FileSystemFacts FileSystemOf(int fd, dev_t device);

// Whether a statfs file system type is one another machine can change: NFS,
// SMB/CIFS, FUSE, Ceph, 9P, AFS, Coda.
bool SharedFileSystemType(long type);

// Whether a mount keeps locks on the client, unseen by other machines: NFS
// mounted nolock, or with local_lock=posix or all; cifs mounted nobrl; sshfs.
// Takes the filesystem type and the mount and super options of one line of
// /proc/self/mountinfo.
bool MountKeepsLocksLocal(std::string_view fsType, std::string_view options);
// The same for the mount of a device (st_dev) in a whole mountinfo text.
bool MountInfoKeepsLocksLocal(std::string_view mountInfo, dev_t device);

// One line of the mount table.
struct MountEntry {
  std::string root, mountPoint;  // unescaped
  std::string mountOptions, type, source, superOptions;
};
// The mount of device in a mountinfo text, one of its file system's root
// where there is one (a bind mount of a folder has no .meta); false when the
// device is not listed.
bool FindMount(std::string_view mountInfo, dev_t device, MountEntry* entry);

// The file system of a host path as an administrator is told of it.
struct FileSystemReport {
  bool known = false;       // the path could be looked at
  bool shared = false;
  bool mountFound = false;  // the mount table lists it
  MountEntry mount;
  bool locksStayLocal = false;
  bool glusterfs = false;
  GlusterCaches caches;     // on GlusterFS
};
FileSystemReport DescribeFileSystem(const std::string& hostPath);
