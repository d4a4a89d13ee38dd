// Arbitrary bytes as the link file "kvlink.dir", read at start-up beside
// the program, once in a host directory and once on a mapped drive (where
// the file is named in upper case, so that it is found by folding). The
// whole input is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "admin/StartupPaths.h"
#include "platform/core/Glyphs.h"
#include "platform/files/DosPaths.h"
#include "userfile/UserFile.h"

namespace {

struct Places {
  std::string hostProgram;   // a host path of the program
  std::string hostLinkFile;  // and of its link file
  std::string driveLinkFile; // the link file in F:\KV
};

const Places& ThePlaces() {
  static const Places places = [] {
    ScratchDir& scratch = fuzz_support::Scratch();
    const std::string& base = scratch.Root();
    std::filesystem::create_directories(base + "/program");
    std::filesystem::create_directories(base + "/drive-f/KV");
    ScratchDir::UnmapAllDrives();
    scratch.MapDrive('F', base + "/drive-f");
    return Places{base + "/program/kvusers", base + "/program/kvlink.dir", base + "/drive-f/KV/KVLINK.DIR"};
  }();
  return places;
}

// What start-up takes from the file: the data ends at the first 0x1A (text
// mode) or after 79 bytes; nothing there is unreadable; the directory is the
// bytes before the first one of 0x20 or below, folded to upper case.
UserFileDirectory Expected(std::string_view bytes, const std::string& linkFilePath) {
  std::string_view data = bytes.substr(0, 79);
  data = data.substr(0, data.find('\x1A'));
  UserFileDirectory expected{"", linkFilePath, data.empty()};
  for (char c : data) {
    if (uint8_t(c) <= 0x20) break;
    expected.directory += char(FoldUpper(uint8_t(c)));
  }
  return expected;
}

void Check(const std::string& programPath, const UserFileDirectory& expected) {
  const UserFileDirectory found = LocateUserFile(programPath);
  FUZZ_CHECK(found.linkFilePath == expected.linkFilePath);
  FUZZ_CHECK(found.linkFileUnreadable == expected.linkFileUnreadable);
  FUZZ_CHECK(found.directory == expected.directory);
  // The directory, a separator unless it ends with one, the file's name.
  const std::string& directory = found.directory;
  const bool endsWithSeparator = !directory.empty() && (directory.back() == '\\' || directory.back() == '/');
  const char* separator = endsWithSeparator ? "" : directory.find('/') != std::string::npos ? "/" : "\\";
  FUZZ_CHECK(UserFilePath == directory + separator + UserFileName);
  FUZZ_CHECK(UserFilePath.size() <= 79 + 1 + 11);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Places& places = ThePlaces();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz_support::WriteFile(places.hostLinkFile, bytes);
  fuzz_support::WriteFile(places.driveLinkFile, bytes);
  Check(places.hostProgram, Expected(bytes, places.hostLinkFile));
  Check("F:\\KV\\KVUSERS.EXE", Expected(bytes, "F:\\KV\\kvlink.dir"));
  return 0;
}
