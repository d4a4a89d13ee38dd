// kvstation: stands in for the report writer on a workstation, and sets up
// files as an installation and a distribution disk would. It opens files
// through the same DOS file layer as kvusers, so it takes part in the same
// sharing protocol. Paths are host paths.
#include <algorithm>
#include <cstdio>
#include <string_view>

#include "Station.h"

namespace {

struct Command {
  const char* name;
  const char* synopsis;
  const char* help;
  size_t minArgs;  // operands
  size_t maxArgs;
  const char* options;  // for SplitArguments
  int (*run)(const Arguments&);
};

constexpr size_t Unlimited = ~size_t{0};

constexpr Command Commands[] = {
    {"init", "FILE",
     "Create an empty user control file (the 4 bytes 01 0A 00 00). An existing\n"
     "file is never overwritten.",
     1, 1, nullptr, RunInit},
    {"disk", "DIR FIRST [COUNT]",
     "Write Disk 1 of a distribution set into directory DIR. Without COUNT:\n"
     "KVUSERS.DAT holding the one serial number FIRST. With COUNT (0 to 65535):\n"
     "KVLANPAK.DAT with COUNT free records numbered consecutively from FIRST\n"
     "(a COUNT of 0 still writes the record of FIRST, beyond the count). Serial\n"
     "numbers are signed 32-bit decimals. Existing files are never overwritten.",
     2, 3, nullptr, RunDisk},
    {"add", "FILE SERIAL...",
     "Append a free record for each SERIAL after the counted records, as an\n"
     "installation would (serial numbers already present are not looked for).\n"
     "Nothing is written if the count would pass 255.",
     2, Unlimited, nullptr, RunAdd},
    {"claim", "FILE USERID [SERIAL]",
     "Start the report writer: open FILE for reading and writing, denying write,\n"
     "take the first free record (or SERIAL's record, if it is free), write\n"
     "USERID (1 to 16 bytes; a shorter one ends with a NUL) and print the\n"
     "serial number taken.",
     2, 3, nullptr, RunClaim},
    {"release", "FILE SERIAL",
     "End the report writer: clear the user ID of SERIAL's record.", 2, 2, nullptr, RunRelease},
    {"delete", "FILE SERIAL",
     "Mark SERIAL's record deleted (user ID all 0xFF, serial number 0), as the\n"
     "administration program's Delete does.",
     2, 2, nullptr, RunDelete},
    {"hold", "FILE ACCESS SHARING SECONDS",
     "  sleep 600 | kvstation hold FILE rw deny-write 600 &\n"
     "keeps FILE open in the background for ten minutes, or until the job is\n"
     "killed. Give a background hold a pipe for its input like this: started\n"
     "with \"&\" alone its input is already at its end, and it lets go at once.\n\n"
     "Open FILE with ACCESS (r, w or rw) and SHARING (compat, deny-all,\n"
     "deny-write, deny-read or deny-none), print \"held\" once it is open, and keep\n"
     "it open for SECONDS, or until standard input reaches its end, or until\n"
     "SIGTERM or SIGINT; then close it. A refused open fails at once. Every\n"
     "2 seconds it makes sure that the file's locks still show the hold, and\n"
     "fails when they no longer do (a file server that lost them in a\n"
     "restart): its sharing mode would refuse no one.",
     4, 4, nullptr, RunHold},
    {"simulate", "FILE USERS SECONDS",
     "Run USERS workstations (1 to 255), each a process, that for SECONDS start\n"
     "and end the report writer: each holds at most one seat, as a real\n"
     "workstation does, claiming one, keeping it one to four seconds and\n"
     "claiming again about a second after its release. A refused open is tried\n"
     "again after a short random pause. Each releases its seat before it ends,\n"
     "also on SIGTERM or SIGINT.\n"
     "Workstation IDs are SIM followed by the process id. Prints how many claims\n"
     "and releases succeeded and how many opens were refused.",
     3, 3, nullptr, RunSimulate},
    {"list", "FILE [--json]",
     "Print the head and every record up to the end of the file, one a line:\n"
     "index, serial number, state (free, in use, deleted) and user ID, separated\n"
     "by tabs, with bytes outside printable ASCII (and the backslash) as \\xNN.\n"
     "With --json, one JSON object instead: the head and each record, its user\n"
     "ID as code page 437 text in UTF-8 and as hexadecimal of all 16 bytes.\n"
     "Reads as kvusers' Status does (read only, denying nothing). Fails after\n"
     "listing if the head is invalid or records are missing.",
     1, 1, "--json", RunList},
    {"summary", "FILE [--json | --prometheus]",
     "Count the seats as kvusers' Status reads the file (read only, denying\n"
     "nothing) and print one line:\n"
     "  seats=N in_use=N free=N deleted=N beyond_count=N\n"
     "Seats are the counted records not deleted. With --json, one JSON object\n"
     "with the same numbers and the user IDs in use. Fails if the head is\n"
     "invalid or records are missing (\"findings: ...\"), or if the file\n"
     "cannot be read (\"could not be checked: ...\"). With --prometheus, the\n"
     "numbers as gauges in the Prometheus text format, and kvusers_file_sound\n"
     "1 or 0; the exit status is then 0 also for a file that cannot be used\n"
     "(its gauge says so).",
     1, 1, "--json --prometheus", RunSummary},
    {"check", "FILE [--json]",
     "Read the file as kvusers' Status does (read only, denying nothing), up to\n"
     "the most the format holds, and print one line for each thing that would\n"
     "surprise kvusers or the workstations: an invalid head, a count above 255,\n"
     "fewer records than counted, a partial record, records beyond the count,\n"
     "bytes beyond the most the format holds, a serial number listed more than\n"
     "once among records not deleted, a record with serial 0 not marked\n"
     "deleted, one user ID holding several seats. Never writes. With --json,\n"
     "one JSON object: checked, error, and findings, each with a code and a\n"
     "message. Exit status 0 when nothing is found, 1 when something is, 2 for\n"
     "a usage error, 3 when the file could not be checked (missing, refused by\n"
     "a sharing mode, a read error).",
     1, 1, "--json", RunCheck},
    {"unlock", "FILE SERIAL [--if-user USERID | --if-user-hex HEX]",
     "Clear the user ID of SERIAL's record, as kvusers' Unlock does (read and\n"
     "write, denying write), but only while the record is in use and, with\n"
     "--if-user, only while its ID reads exactly USERID as list --json gives it\n"
     "(user_id: the code page 437 text up to the first zero byte), or with\n"
     "--if-user-hex, only while all 16 bytes are HEX (user_id_hex, 32 digits).\n"
     "Otherwise fail with the reason; the file is unchanged.",
     2, 2, "--if-user= --if-user-hex=", RunUnlock},
    {"watch", "FILE --db PATH [--every SECONDS]",
     "Sample FILE every SECONDS (10 unless given; 0.5 or 1m also do) as kvusers'\n"
     "Status reads it (read only, denying nothing, one open and one read, never\n"
     "kept open) and record every change of its seats and counts into the SQLite\n"
     "database PATH, created if it is not there. A sample that cannot read the\n"
     "file is recorded as a gap with the reason. Runs in the foreground until\n"
     "SIGTERM or SIGINT, with everything recorded; started again on the same\n"
     "database it goes on where it stopped. PATH must be on a local disk.",
     1, 1, "--db= --every=", RunWatch},
    {"report", "--db PATH [--since WHEN] [--until WHEN] [--stuck-after DURATION] [--json] [--svg FILE]",
     "Report from the history that watch records: seats in use at peak and on\n"
     "average per day and per hour, the times every seat was taken, the time\n"
     "each user ID held seats, the seats held without a break for longer than\n"
     "DURATION (12h unless given) with the unlock commands for them, and the\n"
     "gaps. WHEN is now, -DURATION (as -7d), YYYY-MM-DD or YYYY-MM-DD HH:MM[:SS]\n"
     "in local time. --json: one JSON object instead. --svg FILE: also write a\n"
     "chart of the seats in use against the seats installed.",
     0, 0, "--db= --since= --until= --stuck-after= --json --svg=", RunReport},
    {"probe", "FILE SECONDS [--json]",
     "Test, for SECONDS, what kvusers and the workstations rely on of the file\n"
     "system that holds FILE: run it at the same time on two or more machines,\n"
     "each naming one scratch file beside the user control file (created if\n"
     "missing; a user control file is refused). Each probe raises a counter of\n"
     "its own under read/write opens denying write, holding each a little, and\n"
     "reads the file between them denying nothing, through the same file layer\n"
     "and sharing modes as kvusers. It finds stale reads (an open that read\n"
     "less than a close on some machine had written) and lost locks (the file\n"
     "changed while this probe held it denying write). Prints what it did and\n"
     "found; with --json, one JSON object.\n"
     "Exit status 0 when nothing was stale or lost, 1 when something was, 2 for\n"
     "a usage error, 3 when the file could not be used at all (the message says\n"
     "why, and on a file system whose caches serve stale data, what to set).",
     2, 2, "--json", RunProbe},
};

void PrintUsage(FILE* out) {
  std::fputs("usage: kvstation COMMAND ARGUMENTS...\n"
             "       kvstation COMMAND --help\n"
             "       kvstation --version\n\n"
             "A workstation's report writer, an installation and a distribution disk,\n"
             "sharing the user control file with kvusers through DOS sharing modes.\n"
             "Paths are host paths (a backslash separates names, as in DOS). Options\n"
             "may come before or after the other arguments; -- ends them. Exit\n"
             "status 0 on success, 1 when the operation fails, 2 for a usage error\n"
             "(check: 3 when the file could not be checked).\n\n"
             "Commands:\n",
             out);
  for (const Command& command : Commands) std::fprintf(out, "  %-9s %s\n", command.name, command.synopsis);
}

bool WantsHelp(const std::string& word) { return word == "--help" || word == "-h"; }

// The name of operand n in a synopsis, whose first words are the operands
// every use must give.
std::string OperandName(const char* synopsis, size_t n) {
  std::string_view words = synopsis;
  for (; n > 0 && words.find(' ') != std::string_view::npos; --n) words.remove_prefix(words.find(' ') + 1);
  std::string_view name = words.substr(0, words.find(' '));
  if (name.ends_with("...")) name.remove_suffix(3);
  return std::string(name);
}

int RunCommand(const Command& command, const std::vector<std::string>& words) {
  const auto helpAt = std::find_if(words.begin(), std::find(words.begin(), words.end(), "--"), WantsHelp);
  if (helpAt != std::find(words.begin(), words.end(), "--")) {
    std::printf("usage: kvstation %s %s\n\n%s\n", command.name, command.synopsis, command.help);
    return ExitOk;
  }
  const std::string usage = std::string(" (usage: kvstation ") + command.name + " " + command.synopsis + ")";
  Arguments args;
  if (const std::string error = SplitArguments(words, command.options, &args); !error.empty()) {
    return Fail(command.name, error + usage, ExitUsage);
  }
  if (args.size() < command.minArgs) {
    return Fail(command.name, "missing " + OperandName(command.synopsis, args.size()) + usage, ExitUsage);
  }
  if (args.size() > command.maxArgs) {
    return Fail(command.name, "unexpected argument " + ShownArgument(args[command.maxArgs]) + usage, ExitUsage);
  }
  return command.run(args);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintUsage(stderr);
    return ExitUsage;
  }
  const std::string first = argv[1];
  if (WantsHelp(first)) {
    PrintUsage(stdout);
    return ExitOk;
  }
  if (first == "--version") {
    std::puts("kvstation " KV_VERSION);
    return ExitOk;
  }
  for (const Command& command : Commands) {
    if (first == command.name) return RunCommand(command, std::vector<std::string>(argv + 2, argv + argc));
  }
  std::fprintf(stderr, "kvstation: unknown command %s (kvstation --help lists them)\n", ShownArgument(first).c_str());
  return ExitUsage;
}
