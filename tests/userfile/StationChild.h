// kvstation started as a child whose process id the test keeps, for the
// cases that signal it (SIGKILL, SIGTERM) or read its output as it comes.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

class StationChild {
 public:
  explicit StationChild(const std::vector<std::string>& args);
  ~StationChild();
  StationChild(const StationChild&) = delete;
  StationChild& operator=(const StationChild&) = delete;

  pid_t Pid() const { return pid_; }
  // Reads standard output until it holds text, the output ends, or the deadline passes.
  bool WaitForOutput(const std::string& text, std::chrono::seconds deadline = std::chrono::seconds(20));
  // Whether the child has ended, without waiting.
  bool Ended();
  // Closes its standard input, waits for it and answers its exit status
  // (-1 when it did not exit normally); reads the rest of its output.
  int Wait();
  void Signal(int signal) const;
  const std::string& Output() const { return output_; }

 private:
  bool ReadSome(int timeoutMs);

  pid_t pid_ = -1;
  int input_ = -1;
  int output_fd_ = -1;
  int status_ = -1;
  bool reaped_ = false;
  std::string output_;
};
