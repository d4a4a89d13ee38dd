/*
 * Runs strace as a child process and turns the text it leaves behind into counts per phase.
 * StartStrace and ExitCodeOf belong together: the first returns at once, the second waits, and the
 * trace is complete only after that wait. ReadTrace then goes through the lines in order, carrying
 * two things from line to line: the current phase, switched by marker writes, and the descriptors
 * open on the user file.
 */
#include "StraceTrace.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "SyscallPhases.h"
#include "support/ToolPath.h"

namespace bench {

namespace {

// A line of `strace -o`: an optional process ID, then "name(arguments) = result".
// Signals, exits and the second halves of interrupted calls are not calls.
std::string CallName(const std::string& line) {
  // Steps over the process ID: "4711 openat(AT_FDCWD, ..." gives "openat". Lines such as "---
  // SIGINT", "+++ exited" and "<... read resumed>" go on with no letter and give "".
  const size_t start = line.find_first_not_of("0123456789 ");
  if (start == std::string::npos || !std::isalpha(static_cast<unsigned char>(line[start]))) return "";
  const size_t open = line.find('(', start);
  return open == std::string::npos ? "" : line.substr(start, open - start);
}

// The number a call's first argument gives, e.g. the descriptor 3 in "read(3, ...".
int FirstArgument(const std::string& line) {
  const size_t open = line.find('(');
  return open == std::string::npos ? -1 : std::atoi(line.c_str() + open + 1);
}

// The result of a call, e.g. 3 in "openat(...) = 3".
int Result(const std::string& line) {
  // Searched from the end, because a string among the arguments may hold the same characters. A
  // line without them, such as an unfinished call, gives -1.
  const size_t equals = line.rfind(") = ");
  return equals == std::string::npos ? -1 : std::atoi(line.c_str() + equals + 4);
}

// The phase a marker line begins ("" for an end); false for any other line.
bool MarkerOf(const std::string& name, const std::string& line, std::string* phase) {
  if (name != "write") return false;
  for (std::string_view marker : {PhaseBegin, PhaseEnd}) {
    const size_t at = line.find(marker);
    if (at == std::string::npos) continue;
    // The phase name runs from the marker to the quote that closes the written string.
    const size_t start = at + marker.size();
    *phase = marker == PhaseBegin ? line.substr(start, line.find('"', start) - start) : "";
    return true;
  }
  return false;
}

}  // namespace

int Calls::Total() const {
  int total = 0;
  for (const auto& [name, count] : byName) total += count;
  return total;
}

std::string Calls::Listed() const {
  std::string text;
  for (const auto& [name, count] : byName) text += (text.empty() ? "" : ", ") + name + " " + std::to_string(count);
  return text;
}

std::map<std::string, Calls> ReadTrace(const std::string& path, const std::string& first) {
  std::map<std::string, Calls> phases;
  std::ifstream trace(path);
  std::string phase = first;
  std::set<int> userFile;  // the descriptors open on KVUSERS.DAT now
  for (std::string line; std::getline(trace, line);) {
    const std::string name = CallName(line);
    if (name.empty()) continue;
    const bool opensUserFile =
        name == "openat" && line.find("/KVUSERS.DAT\"") != std::string::npos && Result(line) >= 0;
    if (opensUserFile) userFile.insert(Result(line));
    // Descriptor numbers are reused: once 3 is closed, a later read(3, ...) may concern another
    // file. Opens and closes are followed outside the phases too, so a file opened before a phase
    // is still known in it.
    if (name == "close") userFile.erase(FirstArgument(line));
    if (MarkerOf(name, line, &phase)) {
      // Makes an entry even for a phase without calls, so a caller can tell it from one that never
      // ran. Marker writes themselves are not counted.
      if (!phase.empty()) phases[phase];
    } else if (!phase.empty()) {
      Calls& calls = phases[phase];
      ++calls.byName[name];
      calls.userFileOpens += opensUserFile;
      if ((name == "read" || name == "pread64") && userFile.count(FirstArgument(line))) {
        ++calls.userFileReads;
        // A failed read returns -1 and must not lower the sum.
        calls.userFileBytes += std::max(Result(line), 0);
      }
    }
  }
  return phases;
}

pid_t StartStrace(const std::vector<std::string>& args, const std::string& errorFile) {
  const std::string strace = ToolOnPath("strace");
  std::vector<char*> argv{const_cast<char*>(strace.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (!errorFile.empty()) {
      const int fd = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) dup2(fd, STDERR_FILENO);
    }
    execv(argv[0], argv.data());
    // Reached only if execv fails; the parent then sees exit code 127. _exit leaves alone the
    // output buffers copied from the parent, which exit would print a second time.
    _exit(127);
  }
  return child;
}

int ExitCodeOf(pid_t child) {
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  // A failed fork (child is -1) or a failed wait leaves no status to decode.
  if (child < 0 || waited != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace bench
