// kvstation, the workstation stand-in, run as a real process from tests:
// one-shot commands (init, disk, add, claim, release, delete, list) and a
// holder that keeps the user control file open with a given sharing mode.
#pragma once
#include <sys/types.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace station {

// The built program: KV_BUILD_DIR "/kvstation".
std::string StationProgram();

// Starts it with args and the given descriptors as its standard streams
// (the caller's ends should be close-on-exec, so no other child inherits
// them); -1 when it could not be started.
pid_t SpawnStation(const std::vector<std::string>& args, int in, int out, int err = STDERR_FILENO);

struct StationRun {
  int status = -1;  // the exit status, or -1 when it did not exit normally
  std::string out, err;
};

// Runs kvstation with args and waits for it to end.
StationRun RunStation(const std::vector<std::string>& args);

// `kvstation hold FILE ACCESS SHARING SECONDS`: the constructor returns once
// the file is held (the program printed "held") or the open was refused (the
// program ended); Release (or the destructor) closes its standard input,
// which makes it close the file, and waits for it to end.
class StationHold {
 public:
  StationHold(const std::string& file, const std::string& access, const std::string& sharing);
  ~StationHold();
  StationHold(const StationHold&) = delete;
  StationHold& operator=(const StationHold&) = delete;

  bool Held() const { return held; }
  // Returns the exit status (0 when the file was held and closed cleanly).
  int Release();

 private:
  pid_t pid = -1;
  int input = -1;  // the write end of the program's standard input
  bool held = false;
  int status = -1;
};

}  // namespace station
