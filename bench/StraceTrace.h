// Running strace and counting the calls in what it wrote (`strace -o`).
#pragma once
#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Calls by name, in one phase of a trace.
struct Calls {
  std::map<std::string, int> byName;
  int userFileOpens = 0;   // opens of KVUSERS.DAT that gave a descriptor
  int userFileReads = 0;   // the reads of a descriptor open on KVUSERS.DAT
  long userFileBytes = 0;  // the bytes those reads returned
  int Total() const;
  std::string Listed() const;  // "close 2, fcntl 9, ..."
};

// The calls of each phase between the markers of SyscallPhases.h. Calls
// before the first marker count for the phase named first ("": not at all).
std::map<std::string, Calls> ReadTrace(const std::string& path, const std::string& first = "");

// Starts strace with args; its standard error goes to errorFile ("": kept).
pid_t StartStrace(const std::vector<std::string>& args, const std::string& errorFile = "");

// Waits for a child: its exit code, or -1 when it did not exit normally.
int ExitCodeOf(pid_t child);

}  // namespace bench
