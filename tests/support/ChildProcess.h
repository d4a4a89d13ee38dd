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

// Forks and runs body in the child. Test failures in the child print as they
// happen and fail it; body returns a reason to skip, or "" once it has run.
// A child that has not ended after timeoutSeconds is killed.
ChildOutcome RunInChild(const std::function<std::string()>& body, int timeoutSeconds = 120);

}  // namespace child_process
