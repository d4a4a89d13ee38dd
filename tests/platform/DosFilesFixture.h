// A temporary directory of real files for the DOS file services, with the
// drives unmapped, drive C current, and a critical-error handler that counts.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/core/Dos.h"
#include "platform/files/DosFiles.h"
#include "platform/files/DosPaths.h"
#include "support/ScratchDir.h"

class DosFilesFixture : public ::testing::Test {
 protected:
  static inline int criticalErrors = 0;

  static void CountCriticalError(InterruptFrame& frame) {
    ++criticalErrors;
    frame.ax = 3;  // fail
  }

  void SetUp() override {
    savedCwd = std::filesystem::current_path();
    ScratchDir::UnmapAllDrives();
    savedVector = DosGetVector(CriticalErrorInterrupt);
    DosSetVector(CriticalErrorInterrupt, CountCriticalError);
    criticalErrors = 0;
  }

  void TearDown() override {
    DosSetVector(CriticalErrorInterrupt, savedVector);
    std::filesystem::current_path(savedCwd);
    ScratchDir::UnmapAllDrives();
  }

  // Writes a file below the temporary directory (making its directories).
  std::string Make(const std::string& relative, const std::string& content = "") const {
    return scratch.Make(relative, content);
  }
  std::string Path(const std::string& relative) const { return scratch.Path(relative); }
  void MapDrive(char letter, const std::string& hostDir) { scratch.MapDrive(letter, hostDir); }

  // Reads a whole open handle from where it stands.
  static std::string ReadRest(int16_t handle) {
    std::string text;
    char buffer[256];
    uint16_t got = 0;
    while (DosRead(handle, buffer, sizeof buffer, &got) == DosOk && got > 0) text.append(buffer, got);
    return text;
  }

  ScratchDir scratch{"kvfiles"};
  const std::string dir = scratch.Root();
  std::filesystem::path savedCwd;
  InterruptVector savedVector = nullptr;
};
