// Running part of a test in a forked child process, for faults that must not
// outlive it: a lowered file-size limit, dropped privileges, a private mount
// namespace with mounts of its own.
#pragma once
#include <functional>
#include <string>

namespace child_process {

struct ChildOutcome {
  bool passed = false;     // the body ran to its end without a test failure
  std::string skipReason;  // not empty when the body said it cannot run here
  std::string trouble;     // how the child ended otherwise (a signal, a timeout)
};

// Forks and runs body in the child, in a process group of its own. Test
// failures in the child print as they happen and fail it; body returns a
// reason to skip, or "" once it has run. A child that has not ended after
// timeoutSeconds is killed with its whole group (programs it started that
// block in a lock or a read among them), and waited for a few seconds more:
// one that the kernel cannot end even then (stuck in a file system's call)
// is left as it is and reported, so that the test ends all the same.
ChildOutcome RunInChild(const std::function<std::string()>& body, int timeoutSeconds = 120);

}  // namespace child_process
