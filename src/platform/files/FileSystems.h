// What the host must know of the file system a file lives on, decided once
// per device for the life of the process: whether another machine may change
// the file behind this machine's caches, and whether locks stay on this
// machine.
#pragma once
#include <sys/types.h>

#include <string_view>

struct FileSystemFacts {
  bool shared = false;          // a network or FUSE file system
  bool locksStayLocal = false;  // its locks are not seen by other machines
};

// The facts of the file system of descriptor fd, whose file is on device
// (st_dev). The first call for a device asks statfs, and only for a shared
// file system the mount table; later calls ask nothing.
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
