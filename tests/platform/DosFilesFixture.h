// A temporary directory of real files for the DOS file services, with the
// drives unmapped, drive C current, and a critical-error handler that counts.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/core/Dos.h"
#include "platform/files/DosFiles.h"
#include "platform/files/DosPaths.h"

class DosFilesFixture : public ::testing::Test {
 protected:
  static inline int criticalErrors = 0;

  static void CountCriticalError(InterruptFrame& frame) {
    ++criticalErrors;
    frame.ax = 3;  // fail
  }

  static void UnmapDrives() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv(("KV_DRIVE_" + std::string(1, letter)).c_str());
  }

  void SetUp() override {
    char pattern[] = "/tmp/kvfiles-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    savedCwd = std::filesystem::current_path();
    UnmapDrives();
    HostResetDrives();
    savedVector = DosGetVector(CriticalErrorInterrupt);
    DosSetVector(CriticalErrorInterrupt, CountCriticalError);
    criticalErrors = 0;
  }

  void TearDown() override {
    DosSetVector(CriticalErrorInterrupt, savedVector);
    std::filesystem::current_path(savedCwd);
    UnmapDrives();
    HostResetDrives();
    std::filesystem::remove_all(dir);
  }

  // Writes a file below the temporary directory (making its directories).
  std::string Make(const std::string& relative, const std::string& content = "") {
    std::filesystem::path path = std::filesystem::path(dir) / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::string Path(const std::string& relative) const { return dir + "/" + relative; }

  static void MapDrive(char letter, const std::string& hostDir) {
    setenv(("KV_DRIVE_" + std::string(1, letter)).c_str(), hostDir.c_str(), 1);
  }

  // Reads a whole open handle from where it stands.
  static std::string ReadRest(int16_t handle) {
    std::string text;
    char buffer[256];
    uint16_t got = 0;
    while (DosRead(handle, buffer, sizeof buffer, &got) == DosOk && got > 0) text.append(buffer, got);
    return text;
  }

  std::string dir;
  std::filesystem::path savedCwd;
  InterruptVector savedVector = nullptr;
};

// Runs body in a child process and answers its exit status (255 when it
// did not exit normally). The body never returns into the test framework.
inline int RunInChild(const std::function<int()>& body) {
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
}
