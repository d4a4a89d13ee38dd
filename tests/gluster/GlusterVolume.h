// The GlusterFS volume of this test program, set up once before its tests
// and removed after them: two FUSE mounts of one volume, each standing for
// one machine. Where GlusterFS or FUSE cannot be had, every test skips.
#pragma once
#include <string>

namespace gluster {

// The user control file as each machine names it (mount 1 and mount 2).
std::string FileOn(int machine, const std::string& name = "KVUSERS.DAT");
// Each machine's mount point.
std::string MountPoint(int machine);
// Sets an option of the volume (an empty value: back to its default). ""
// when done, else why not. The option names and values are the tests' own.
std::string SetOption(const std::string& option, const std::string& value);
// Why the volume could not be had; empty when it is there.
const std::string& Unavailable();

}  // namespace gluster

#define SKIP_WITHOUT_GLUSTER() \
  if (!gluster::Unavailable().empty()) GTEST_SKIP() << gluster::Unavailable()
