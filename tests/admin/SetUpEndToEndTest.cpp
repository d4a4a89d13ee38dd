// Setting up an installation as README.md and kvusers(1) tell an
// administrator to, from this build into a fresh install prefix, each path
// under a temporary root in place of /, and then a first Add from a
// distribution disk in the installed kvusers on a pseudo-terminal.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/Installation.h"
#include "support/PtyTerminal.h"
#include "support/ScratchDir.h"

using namespace e2e;

namespace fs = std::filesystem;

namespace {

// Runs script with sh, with ROOT and HOME set and no drive mapped but by
// the script itself; its output goes into the failure message.
testing::AssertionResult Shell(const std::string& root, const std::string& script) {
  const std::string scriptFile = root + "/step.sh", log = root + "/step.log";
  std::ofstream(scriptFile) << "set -eu\n" << script;
  const std::string command = "env -u KV_DRIVE_A -u KV_DRIVE_F ROOT='" + root + "' HOME='" + root +
                              "/home' sh '" + scriptFile + "' >'" + log + "' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream output(log);
  const std::string text{std::istreambuf_iterator<char>(output), std::istreambuf_iterator<char>()};
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the step failed (status " << status << "):\n" << script << "\n" << text;
}

TEST(SettingUpAnInstallation, TheDocumentedStepsGiveAProgramThatAddsADisk) {
  const ScratchDir root("kvsetup");
  const std::string& r = root.Root();
  fs::create_directories(r + "/home");

  // 1. Install, create the user control file, write the link file.
  ASSERT_TRUE(Shell(r,
                    "cmake --install '" KV_BUILD_DIR "' --prefix \"$ROOT/opt/kvusers\"\n"
                    "mkdir -p \"$ROOT/srv/kv/KVDATA\"\n"
                    "\"$ROOT/opt/kvusers/bin/kvstation\" init \"$ROOT/srv/kv/KVDATA/KVUSERS.DAT\"\n"
                    "printf 'F:\\\\KVDATA\\n' > \"$ROOT/opt/kvusers/bin/kvlink.dir\"\n"));
  // 2. The drives in the administrator's profile.
  std::ofstream(r + "/home/.profile") << "export PATH=\"" << r << "/opt/kvusers/bin:$PATH\"\n"
                                      << "export KV_DRIVE_F=" << r << "/srv/kv\n"
                                      << "export KV_DRIVE_A=" << r << "/media/disk1\n";
  // 3. A disk to try it with, by the kvstation the profile finds.
  ASSERT_TRUE(Shell(r,
                    ". \"$HOME/.profile\"\n"
                    "mkdir -p \"$ROOT/media/disk1\"\n"
                    "kvstation disk \"$ROOT/media/disk1\" 2000 3\n"));

  PtyOptions options;
  options.args = {"/bin/sh", "-c", ". \"$HOME/.profile\" && exec kvusers"};
  options.env["HOME"] = r + "/home";
  options.unsetEnv = {"KV_DRIVE_A", "KV_DRIVE_F"};
  options.directory = r + "/home";
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send("a");
  ASSERT_TRUE(term.WaitForText(2, 2, "Enter drive letter for K&V Disk 1:"));
  term.Send("a\r");
  ASSERT_TRUE(WaitForMenu(term, 0));
  term.Send("s");
  EXPECT_TRUE(term.WaitForText(2, 32, "Total Users: 3"));
  EXPECT_EQ(term.Text(5, 2, 22), "       2000   Inactive");
  EXPECT_EQ(term.Text(7, 2, 22), "       2002   Inactive");
  term.Send(ptykeys::Esc);
  ASSERT_TRUE(WaitForMenu(term, 3));
  term.Send("e");
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 0));
  EXPECT_EQ(term.Bells(), 0);
}

}  // namespace
