// The GlusterFS volume of this test program, set up once before its tests
// and removed after them: two FUSE mounts of one volume, each standing for
// one machine. Where GlusterFS or FUSE cannot be had, every test skips.
#pragma once
#include <string>

namespace gluster {

// The user control file as each machine names it (mount 1 and mount 2).
std::string FileOn(int machine, const std::string& name = "KVUSERS.DAT");
// Why the volume could not be had; empty when it is there.
const std::string& Unavailable();

}  // namespace gluster

#define SKIP_WITHOUT_GLUSTER() \
  if (!gluster::Unavailable().empty()) GTEST_SKIP() << gluster::Unavailable()
