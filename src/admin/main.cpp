// kvusers: takes over the terminal and runs the program. It has no options;
// --help, --version and --check answer without touching the terminal.
#include <cstdio>
#include <cstring>

#include "admin/InstallationCheck.h"
#include "admin/ProgramMain.h"
#include "platform/terminal/Terminal.h"

namespace {

constexpr const char* Usage =
    "Usage: kvusers [--check]\n"
    "The K&V User Management Program: adds, deletes and unlocks the serial numbers\n"
    "of the user control file KVUSERS.DAT and shows their status, full screen.\n"
    "The file is found through kvlink.dir in the program's directory, or beside it.\n"
    "Drive letters name host directories: KV_DRIVE_A=/path maps A:.\n"
    "--check reports the installation as kvusers will use it, writing nothing:\n"
    "exit status 0 when it will work, 1 when it will not.\n";

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(Usage, stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--check") == 0) return CheckInstallation(argv[0]);
    if (std::strcmp(argv[i], "--version") == 0) {
      std::puts("kvusers " KV_VERSION);
      return 0;
    }
  }
  if (!TerminalStart()) return 1;
  ProgramMain(argc, argv);
}
