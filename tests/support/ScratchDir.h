// A new directory of real files, removed with everything in it when the
// object goes, and the drives the program sees (KV_DRIVE_<letter>) mapped
// through it and unmapped again then. Free of GoogleTest, so that the fuzz
// targets and benchmarks use it too.
#pragma once
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class ScratchDir {
 public:
  // <parent>/<prefix>-XXXXXX, in the temporary directory unless a parent is
  // given; throws when it cannot be made.
  explicit ScratchDir(std::string_view prefix = "kvtest",
                      const std::filesystem::path& parent = std::filesystem::temp_directory_path()) {
    std::string pattern = (parent / (std::string(prefix) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a scratch directory like " + pattern);
    root_ = pattern;
  }
  ~ScratchDir() {
    for (char letter : mapped_) UnmapDrive(letter);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Root() const { return root_; }
  std::string Path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

  // Writes a file below the directory, making its directories; its path.
  std::string Make(std::string_view relative, std::string_view content = "") const {
    const std::filesystem::path path = Path(relative);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(content.data(), std::streamsize(content.size()));
    return path.string();
  }

  // Maps drive letter to hostDir as given (which need not exist), until this
  // directory goes.
  void MapDrive(char letter, const std::string& hostDir) {
    setenv(DriveVariable(letter).c_str(), hostDir.c_str(), 1);
    if (std::find(mapped_.begin(), mapped_.end(), letter) == mapped_.end()) mapped_.push_back(letter);
  }
  // Maps drive letter to a new subdirectory drive-<letter>, and answers it.
  std::string MapDrive(char letter) {
    const std::string hostDir = Path(std::string("drive-") + letter);
    std::filesystem::create_directories(hostDir);
    MapDrive(letter, hostDir);
    return hostDir;
  }

  static void UnmapDrive(char letter) { unsetenv(DriveVariable(letter).c_str()); }
  static void UnmapAllDrives() {
    for (char letter = 'A'; letter <= 'Z'; ++letter) UnmapDrive(letter);
  }

 private:
  static std::string DriveVariable(char letter) { return std::string("KV_DRIVE_") + letter; }

  std::string root_;
  std::vector<char> mapped_;
};
