// The DOS current drive and the current directory of each drive
// (functions 19h, 0Eh, 47h, 3Bh).
#include "platform/files/DosDrives.h"

#include <cstring>
#include <string>

#include "platform/files/DosCodes.h"
#include "platform/files/DosPaths.h"

namespace {

constexpr uint8_t DriveCount = 26;
constexpr size_t CurrentDirBuffer = 64;  // the caller's buffer for 47h, NUL included

// The text 47h returns: the names below the root, without a leading
// separator. A mapped drive's names are DOS names joined by backslashes; the
// host tree's are its own directory, which never gains a backslash.
std::string CurrentDirText(const HostDrive& drive, const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += drive.hostTree ? '/' : '\\';
    text += name;
  }
  return text;
}

}  // namespace

uint8_t DosGetDrive() { return uint8_t(CurrentDriveLetter() - 'A'); }

void DosSetDrive(uint8_t drive) {
  if (drive < DriveCount) SelectDriveLetter(char('A' + drive));
}

uint16_t DosGetCurrentDir(uint8_t drive, char* buffer64) {
  buffer64[0] = 0;
  if (drive > DriveCount) return DosInvalidDrive;
  HostDrive host = LookUpDrive(drive == 0 ? CurrentDriveLetter() : char('A' + drive - 1));
  std::vector<std::string> names;
  if (uint16_t code = DriveCurrentDir(host, &names)) return code;
  std::string text = CurrentDirText(host, names);
  if (text.size() >= CurrentDirBuffer) return DosPathNotFound;  // a host directory deeper than DOS can name
  std::memcpy(buffer64, text.c_str(), text.size() + 1);
  return DosOk;
}

uint16_t DosChangeDir(const char* path) {
  DosPathText text = SplitDosPath(path);
  if (text.names.empty() && !text.absolute) return DosPathNotFound;
  ResolvedPath resolved;
  if (uint16_t code = ResolveDosPath(path, DosTarget::Directory, &resolved)) return code;
  if (CurrentDirText(resolved.drive, resolved.names).size() >= CurrentDirBuffer) return DosPathNotFound;
  return SetDriveCurrentDir(resolved);
}
