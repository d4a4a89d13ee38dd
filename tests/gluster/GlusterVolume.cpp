/*
 * Drives an external volume script to bring up one GlusterFS volume before the tests and take it
 * down after them. A gtest environment, registered during static initialization, calls the script
 * with "up" and "down". The working directory, volume name and unavailability reason are shared by
 * the whole file, so paths and options mean nothing until that setup has run.
 */
#include "gluster/GlusterVolume.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gluster {
namespace {

std::string directory, volume, unavailable = "the volume was not set up";

// Runs the volume script (arguments after the volume and its directory);
// its exit status, its standard error in *why.
int Script(const std::string& command, std::string* why, const std::string& arguments = "") {
  const std::string errors = directory + ".err";
  const std::string line = std::string(KV_VOLUME_SCRIPT) + " " + command + " " + volume + " " + directory + arguments +
                           " 2>" + errors;
  const int status = std::system(line.c_str());
  std::ifstream in(errors);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(errors);
  *why = text.str();
  while (!why->empty() && why->back() == '\n') why->pop_back();
  // A shell that could not be started or was killed by a signal gives -1, which callers take as
  // failure because it is neither 0 nor 77.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Volume : public testing::Environment {
 public:
  void SetUp() override {
    std::string base = (std::filesystem::temp_directory_path() / "kvgluster-XXXXXX").string();
    // mkdtemp replaces the X's in place, so base must be a writable string.
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    directory = base;
    volume = "kvtest-gluster-" + std::to_string(getpid());
    std::string why;
    const int status = Script("up", &why);
    // Exit status 77 makes the tests skip; any other nonzero status is a fatal failure.
    if (status == 77) {
      unavailable = "GlusterFS on loopback cannot be had here: " + why;
      std::printf("%s\n", unavailable.c_str());
      return;
    }
    ASSERT_EQ(status, 0) << why;
    unavailable.clear();
  }
  void TearDown() override {
    std::string why;
    // This also runs after a skipped setup, so "down" must exit with 0 there too.
    EXPECT_EQ(Script("down", &why), 0) << why;
  }
};

const testing::Environment* const registered = testing::AddGlobalTestEnvironment(new Volume);

}  // namespace

std::string FileOn(int machine, const std::string& name) {
  return directory + "/m" + std::to_string(machine) + "/" + name;
}

const std::string& Unavailable() { return unavailable; }

std::string MountPoint(int machine) { return directory + "/m" + std::to_string(machine); }

std::string SetOption(const std::string& option, const std::string& value) {
  std::string why;
  // The leading space matters: Script joins arguments directly onto the directory name.
  const int status = value.empty() ? Script("reset", &why, " " + option) : Script("set", &why, " " + option + " " + value);
  return status == 0 ? "" : why;
}

}  // namespace gluster
