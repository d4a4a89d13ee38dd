// kvstation: stands in for the report writer on a workstation, and sets up
// files as an installation and a distribution disk would. It opens files
// through the same DOS file layer as kvusers, so it takes part in the same
// sharing protocol. Paths are host paths.
#include <cstdio>
#include <cstring>

#include "Station.h"

namespace {

struct Command {
  const char* name;
  const char* synopsis;
  const char* help;
  size_t minArgs;
  size_t maxArgs;
  int (*run)(const Arguments&);
};

constexpr size_t Unlimited = ~size_t{0};

constexpr Command Commands[] = {
    {"init", "FILE",
     "Create an empty user control file (the 4 bytes 01 0A 00 00). An existing\n"
     "file is never overwritten.",
     1, 1, RunInit},
    {"disk", "DIR FIRST [COUNT]",
     "Write Disk 1 of a distribution set into directory DIR. Without COUNT:\n"
     "KVUSERS.DAT holding the one serial number FIRST. With COUNT (0 to 65535):\n"
     "KVLANPAK.DAT with COUNT free records numbered consecutively from FIRST\n"
     "(a COUNT of 0 still writes the record of FIRST, beyond the count). Serial\n"
     "numbers are signed 32-bit decimals. Existing files are never overwritten.",
     2, 3, RunDisk},
    {"add", "FILE SERIAL...",
     "Append a free record for each SERIAL after the counted records, as an\n"
     "installation would (serial numbers already present are not looked for).\n"
     "Nothing is written if the count would pass 255.",
     2, Unlimited, RunAdd},
    {"claim", "FILE USERID [SERIAL]",
     "Start the report writer: open FILE for reading and writing, denying write,\n"
     "take the first free record (or SERIAL's record, if it is free), write\n"
     "USERID (1 to 16 bytes; a shorter one ends with a NUL) and print the\n"
     "serial number taken.",
     2, 3, RunClaim},
    {"release", "FILE SERIAL",
     "End the report writer: clear the user ID of SERIAL's record.", 2, 2, RunRelease},
    {"delete", "FILE SERIAL",
     "Mark SERIAL's record deleted (user ID all 0xFF, serial number 0), as the\n"
     "administration program's Delete does.",
     2, 2, RunDelete},
    {"hold", "FILE ACCESS SHARING SECONDS",
     "  sleep 600 | kvstation hold FILE rw deny-write 600 &\n"
     "keeps FILE open in the background for ten minutes, or until the job is\n"
     "killed. Give a background hold a pipe for its input like this: started\n"
     "with \"&\" alone its input is already at its end, and it lets go at once.\n\n"
     "Open FILE with ACCESS (r, w or rw) and SHARING (compat, deny-all,\n"
     "deny-write, deny-read or deny-none), print \"held\" once it is open, and keep\n"
     "it open for SECONDS, or until standard input reaches its end, or until\n"
     "SIGTERM or SIGINT; then close it. A refused open fails at once.",
     4, 4, RunHold},
    {"simulate", "FILE USERS SECONDS",
     "Run USERS workstations (1 to 255), each a process, that for SECONDS start\n"
     "and end the report writer: each holds at most one seat, as a real\n"
     "workstation does, claiming one, keeping it one to four seconds and\n"
     "claiming again about a second after its release. A refused open is tried\n"
     "again after a short random pause. Each releases its seat before it ends,\n"
     "also on SIGTERM or SIGINT.\n"
     "Workstation IDs are SIM followed by the process id. Prints how many claims\n"
     "and releases succeeded and how many opens were refused.",
     3, 3, RunSimulate},
    {"list", "FILE",
     "Print the head and every record up to the end of the file, one a line:\n"
     "index, serial number, state (free, in use, deleted) and user ID, separated\n"
     "by tabs, with bytes outside printable ASCII (and the backslash) as \\xNN.\n"
     "Fails after listing if the head is invalid or records are missing.",
     1, 1, RunList},
};

void PrintUsage(FILE* out) {
  std::fputs("usage: kvstation COMMAND ARGUMENTS...\n"
             "       kvstation COMMAND --help\n\n"
             "A workstation's report writer, an installation and a distribution disk,\n"
             "sharing the user control file with kvusers through DOS sharing modes.\n"
             "Paths are host paths (a backslash separates names, as in DOS). Exit\n"
             "status 0 on success, 1 when the operation fails, 2 for a usage error.\n\n"
             "Commands:\n",
             out);
  for (const Command& command : Commands) std::fprintf(out, "  %-9s %s\n", command.name, command.synopsis);
}

bool WantsHelp(const char* argument) {
  return std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return ExitUsage;
  }
  if (WantsHelp(argv[1])) {
    PrintUsage(stdout);
    return ExitOk;
  }
  for (const Command& command : Commands) {
    if (std::strcmp(argv[1], command.name) != 0) continue;
    if (argc > 2 && WantsHelp(argv[2])) {
      std::printf("usage: kvstation %s %s\n\n%s\n", command.name, command.synopsis, command.help);
      return ExitOk;
    }
    const Arguments args(argv + 2, argv + argc);
    if (args.size() < command.minArgs || args.size() > command.maxArgs) {
      return Fail(command.name, std::string("usage: kvstation ") + command.name + " " + command.synopsis, ExitUsage);
    }
    return command.run(args);
  }
  return Fail(argv[1], "unknown command (kvstation --help lists them)", ExitUsage);
}
