// Setting up an installation by the guide in README.md: its commands, taken
// from the README itself, run as written, as root, in a mount namespace of
// the test's own where /opt, /srv and /media are empty and /etc is a copy, so
// that the machine is left as it was; then a workstation user who is neither
// root nor the installer, alice, adds a distribution disk in the installed
// kvusers on a pseudo-terminal. The manual page's copy of the guide must
// hold the same commands.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/Installation.h"
#include "support/PtyTerminal.h"
#include "support/ScratchDir.h"

using namespace e2e;

namespace fs = std::filesystem;

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The lines of text from the one starting with `heading` to the next line
// starting with `next` (or the end).
std::vector<std::string> Section(const std::string& text, const std::string& heading, const std::string& next) {
  std::vector<std::string> section;
  bool in = false;
  for (const std::string& line : Lines(text)) {
    if (in && line.rfind(next, 0) == 0) break;
    if (line.rfind(heading, 0) == 0) in = true;
    if (in) section.push_back(line);
  }
  return section;
}

// The indented code blocks of a Markdown section, in order, each without its
// indent: lines indented by four or more after a blank line (a list item's
// own text is indented by three).
std::vector<std::string> MarkdownBlocks(const std::vector<std::string>& section) {
  std::vector<std::string> blocks;
  bool inBlock = false, afterBlank = false;
  size_t indent = 0;
  for (const std::string& line : section) {
    const size_t lead = line.find_first_not_of(' ');
    if (lead == std::string::npos) {
      afterBlank = true;
      continue;
    }
    if (lead >= 4 && (inBlock || afterBlank)) {
      if (!inBlock) {
        blocks.emplace_back();
        indent = lead;
      }
      blocks.back() += line.substr(std::min(indent, lead)) + "\n";
      inBlock = true;
    } else {
      inBlock = false;
    }
    afterBlank = false;
  }
  return blocks;
}

// The .nf/.fi blocks of a manual page's section, with roff's escapes for
// the characters the commands use turned back into them.
std::vector<std::string> ManualBlocks(const std::vector<std::string>& section) {
  static const std::pair<std::string, std::string> escapes[] = {{"\\-", "-"}, {"\\(aq", "'"}, {"\\e", "\\"}};
  std::vector<std::string> blocks;
  bool inBlock = false;
  for (std::string line : section) {
    if (line == ".nf") {
      blocks.emplace_back();
      inBlock = true;
    } else if (line == ".fi") {
      inBlock = false;
    } else if (inBlock) {
      for (const auto& [escape, character] : escapes) {
        for (size_t at = 0; (at = line.find(escape, at)) != std::string::npos; at += character.size())
          line.replace(at, escape.size(), character);
      }
      blocks.back() += line + "\n";
    }
  }
  return blocks;
}

// The guide's blocks, in order: what root runs to install, to make the shared
// directory and the user control file, and to write a disk; then the lines
// each user puts in their profile, and what they run to check the set-up.
enum GuideBlock { Install, SharedFile, Disk, Profile, Check, GuideBlocks };

std::vector<std::string> ReadmeGuide() {
  return MarkdownBlocks(Section(Read(KV_SOURCE_DIR "/README.md"), "## Setting up an installation", "## "));
}

TEST(SettingUpAnInstallation, TheManualPageGivesTheReadmesCommands) {
  const std::vector<std::string> readme = ReadmeGuide();
  ASSERT_EQ(readme.size(), size_t(GuideBlocks)) << "the guide's code blocks in README.md changed";
  EXPECT_EQ(ManualBlocks(Section(Read(KV_SOURCE_DIR "/man/kvusers.1"), ".SH SETTING UP AN INSTALLATION", ".SH ")),
            readme);
}

// Why this machine cannot run the guide in a namespace of its own; empty
// when it can.
std::string CannotSandbox() {
  if (geteuid() != 0) return "the guide's commands run as root";
  for (const char* tool : {"unshare", "setpriv", "useradd", "groupadd", "usermod", "cmake"}) {
    if (std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) != 0)
      return std::string(tool) + " is not installed";
  }
  if (std::system("unshare --mount true >/dev/null 2>&1") != 0) return "unshare --mount is refused here";
  for (const char* hidden : {"/opt/", "/srv/", "/media/"}) {
    for (const std::string& dir : {std::string(KV_BUILD_DIR "/"), std::string(KV_SOURCE_DIR "/")}) {
      if (dir.rfind(hidden, 0) == 0) return "the build lies under " + std::string(hidden) + ", which the test hides";
    }
  }
  return "";
}

TEST(SettingUpAnInstallation, TheReadmesStepsLetAWorkstationUserAddADisk) {
  const std::string why = CannotSandbox();
  if (!why.empty()) GTEST_SKIP() << "not run: " << why;
  const std::vector<std::string> guide = ReadmeGuide();
  ASSERT_EQ(guide.size(), size_t(GuideBlocks)) << "the guide's code blocks in README.md changed";

  const ScratchDir scratch("kvguide");
  const std::string& s = scratch.Root();
  ASSERT_EQ(chmod(s.c_str(), 0755), 0);  // alice's home is in it
  // The checkout where `make` built the programs in build/.
  fs::create_directories(s + "/checkout");
  fs::create_directory_symlink(KV_BUILD_DIR, s + "/checkout/build");
  std::ofstream(s + "/as-root.sh") << guide[Install] << guide[SharedFile] << guide[Disk];
  std::ofstream(s + "/profile") << guide[Profile];
  std::ofstream(s + "/check.sh") << ". \"$HOME/.profile\"\nset -e\n" << guide[Check];
  const std::string log = s + "/guide.log";

  // Everything up to the user's login goes to the log, each step with a
  // deadline far inside the test's; the terminal then belongs to kvusers, run
  // by alice as her login would.
  const std::string asAlice = "setpriv --reuid=alice --regid=alice --init-groups env HOME=" + s +
                              "/alice USER=alice LOGNAME=alice ";
  std::ofstream(s + "/guide.sh")
      << "set -eu\n"
      << "exec 4>&1 5>&2 >>'" << log << "' 2>&1\n"
      << "for dir in /opt /srv /media; do mount -t tmpfs -o mode=755 kvguide \"$dir\"; done\n"
      // A lock that a package install held while /etc was copied is not ours.
      << "cp -a /etc '" << s << "/etc' && rm -f '" << s << "'/etc/*.lock && mount --bind '" << s << "/etc' /etc\n"
      // alice as the test makes her, whoever may have that name on this machine.
      << "userdel alice 2>/dev/null || true; groupdel alice 2>/dev/null || true\n"
      << "useradd --create-home --home-dir '" << s << "/alice' --shell /bin/sh alice\n"
      << "cd '" << s << "/checkout'\n"
      << "echo '== as root'\n"
      << "timeout 60 sh -eux '" << s << "/as-root.sh'\n"
      << "echo '== as alice'\n"
      << "timeout 10 " << asAlice << "sh -c 'cat >>\"$HOME/.profile\"' <'" << s << "/profile'\n"
      << "timeout 10 " << asAlice << "sh -c '. \"$HOME/.profile\"; echo \"user $(id -un), groups $(id -Gn)\"'\n"
      << "timeout 10 " << asAlice << "sh '" << s << "/check.sh' && echo '== the check passed'\n"
      << "exec " << asAlice << "sh -c '. \"$HOME/.profile\" && exec kvusers' >&4 2>&5 4>&- 5>&-\n";

  PtyOptions options;
  // unshare as PATH finds it; it runs the script in the new namespace itself.
  options.args = {"/bin/sh", "-c", "exec unshare \"$@\"", "unshare", "--mount",
                  "--propagation", "private", "/bin/sh", s + "/guide.sh"};
  options.unsetEnv = {"KV_DRIVE_A", "KV_DRIVE_F"};
  PtyTerminal term(options);
  ASSERT_TRUE(WaitForMenu(term, 0)) << Read(log);
  EXPECT_NE(Read(log).find("user alice, groups alice kvusers"), std::string::npos) << Read(log);
  EXPECT_NE(Read(log).find("== the check passed"), std::string::npos) << Read(log);
  term.Send("a");
  ASSERT_TRUE(term.WaitForText(2, 2, "Enter drive letter for K&V Disk 1:"));
  term.Send("a\r");
  ASSERT_TRUE(WaitForMenu(term, 0)) << "Add as alice failed:\n" << term.Text(24, 0, 79);
  term.Send("s");
  EXPECT_TRUE(term.WaitForText(2, 32, "Total Users: 3"));
  EXPECT_EQ(term.Text(5, 2, 23), "       2000   Inactive");
  EXPECT_EQ(term.Text(7, 2, 23), "       2002   Inactive");
  term.Send(ptykeys::Esc);
  ASSERT_TRUE(WaitForMenu(term, 3));
  term.Send("e");
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 0));
  EXPECT_EQ(term.Bells(), 0);
}

}  // namespace
