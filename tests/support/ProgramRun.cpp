/*
 * Forks a child whose output and error share one pipe, reads that pipe to its end and then
 * collects the exit status.
 */
#include "support/ProgramRun.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

ProgramRun RunProgram(const std::vector<std::string>& argv, const std::function<bool()>& inChild) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    if (inChild && !inChild()) _exit(126);
    std::vector<char*> pointers;
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  // While this process held a write end, the read loop would never see the end.
  close(out[1]);
  ProgramRun run;
  char buffer[1024];
  // Reading comes before waiting, since a child blocked on a full pipe would never exit.
  for (ssize_t n; pid > 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) run.out.append(buffer, size_t(n));
  close(out[0]);
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}
