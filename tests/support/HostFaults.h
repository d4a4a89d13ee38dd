// Faults of the host made real for a test, each meant for a forked child
// process (support/ChildProcess.h), since none of them can be undone safely
// within a process that goes on running other tests. Each answers "" when
// done, or why it cannot be done here (a reason to skip).
#pragma once
#include <sys/types.h>

#include <string>

namespace host_faults {

// Makes file permission bits bind this process even when it runs as root,
// by clearing its effective capabilities (root's override of them among).
std::string ObeyPermissionBits();

// Puts this process into a mount namespace of its own, with no propagation
// to the rest of the machine: as root directly, else inside a user
// namespace where it is root.
std::string EnterPrivateMountNamespace();

// Mounts directory over itself read-only: a read-only medium (EROFS).
// Needs EnterPrivateMountNamespace first.
std::string MountReadOnly(const std::string& directory);

// Mounts a tmpfs of the given size over directory: a small disk that a
// test can fill up (ENOSPC). Needs EnterPrivateMountNamespace first.
std::string MountSmallDisk(const std::string& directory, size_t bytes);

// Covers /proc with a tmpfs whose self/mountinfo holds text, so that the
// mount table this process reads says what the test wants. Needs
// EnterPrivateMountNamespace first.
std::string ShowMountInfo(const std::string& text);

// The "major:minor" of the device a path is on, as the mount table names it.
std::string DeviceNumber(const std::string& path);

// Lets no file grow beyond bytes (RLIMIT_FSIZE). SIGXFSZ, which a write
// past the limit raises, keeps whatever disposition the host gave it.
// LiftFileSizeLimit puts the limit back up to the hard limit.
std::string LimitFileSize(off_t bytes);
std::string LiftFileSizeLimit();

}  // namespace host_faults
