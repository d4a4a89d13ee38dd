/*
 * Turns the program's path into UserFilePath: the program's directory leads to the link file,
 * whose first word, if the file exists, replaces that directory. Failures are handed back in
 * UserFileDirectory and never shown here, so the start-up code and the installation check can each
 * report them.
 */
#include "admin/StartupPaths.h"

#include <cstring>

#include "platform/core/Glyphs.h"
#include "platform/files/DosFiles.h"
#include "userfile/UserFile.h"

namespace {

constexpr uint16_t LinkFileReadBytes = 79;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The first word: the bytes before the first one of value 0x20 or below.
std::string FirstWordUpperCased(const uint8_t* bytes, uint16_t count) {
  std::string word;
  // The bytes are unsigned, so characters above 0x7F do not end the word.
  for (uint16_t i = 0; i < count && bytes[i] > 0x20; ++i) word += static_cast<char>(FoldUpper(bytes[i]));
  return word;
}

}  // namespace

std::string ProgramDirectory(const std::string& programPath) {
  // Stops at index 1, leaving a leading separator to the test below: "/opt/kv" gives "/opt/" and
  // "/kv" gives "/".
  for (size_t i = programPath.size(); i-- > 1;) {
    if (IsSeparator(programPath[i])) return programPath.substr(0, i + 1);
  }
  if (!programPath.empty() && IsSeparator(programPath[0])) return programPath.substr(0, 1);
  return "./";
}

std::string PathInDirectory(const std::string& directory, const char* name) {
  std::string path = directory;
  if (path.empty() || !IsSeparator(path.back())) path += directory.find('/') != std::string::npos ? '/' : '\\';
  return path + name;
}

UserFileDirectory ReadLinkFile(const std::string& programDirectory) {
  UserFileDirectory found{programDirectory, PathInDirectory(programDirectory, LinkFileName), false};
  const char* linkPath = found.linkFilePath.c_str();
  if (!HostFileExists(linkPath)) return found;

  // Once a link file exists, the program's directory no longer serves as the fallback.
  found.directory.clear();
  int16_t handle = -1;
  if (DosOpen(linkPath, OpenRead | ShareDenyNone | OpenText, &handle) != DosOk) {
    found.linkFileUnreadable = true;
    return found;
  }
  uint8_t bytes[LinkFileReadBytes];
  uint16_t transferred = 0;
  if (DosRead(handle, bytes, LinkFileReadBytes, &transferred) != DosOk || transferred == 0) {
    found.linkFileUnreadable = true;
  } else {
    // A file that starts with a blank gives an empty directory without the unreadable flag.
    found.directory = FirstWordUpperCased(bytes, transferred);
  }
  DosClose(handle);
  return found;
}

UserFileDirectory LocateUserFile(const std::string& programPath) {
  UserFileDirectory found = ReadLinkFile(ProgramDirectory(programPath));
  UserFilePath = PathInDirectory(found.directory, UserFileName);
  return found;
}
