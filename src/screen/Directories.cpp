// Current drive and directory, and changes of directory that can be undone.
#include <cstring>

#include "platform/core/Glyphs.h"
#include "platform/files/DosDrives.h"
#include "platform/files/DosFiles.h"
#include "screen/DosServices.h"
#include "screen/ScreenState.h"

namespace {

constexpr size_t PathSize = sizeof SavedDir::path;
constexpr int DriveCount = int(sizeof SavedDirs / sizeof SavedDirs[0]);

int16_t DriveLetter(int16_t drive) { return FoldUpper(uint8_t(drive)); }

}  // namespace

int16_t GetDrive() { return int16_t('A' + DosGetDrive()); }

// Yields an upper-case path such as "C:\WORK"; if DOS can't supply the directory, the result is
// the drive's root.
void GetCurrentDir(char* buffer) {
  buffer[0] = char(GetDrive());
  buffer[1] = ':';
  buffer[2] = '\\';
  if (DosGetCurrentDir(0, buffer + 3) != DosOk) buffer[3] = '\0';
  for (char* p = buffer; *p; ++p) *p = char(FoldUpper(uint8_t(*p)));
}

// Returns 0 on success, 1 on failure, judged by reading the drive back after the switch.
int16_t SetDrive(int16_t drive) {
  int16_t letter = DriveLetter(drive);
  DosSetDrive(uint8_t(letter - 'A'));
  return GetDrive() == letter ? 0 : 1;
}

// Keeps only the first directory noted for a drive, so repeated changes still lead back to the
// starting one. With the table full, nothing is saved.
void SaveCurrentDir() {
  int16_t drive = GetDrive();
  for (int i = 0; i < SavedDirCount; ++i)
    if (SavedDirs[i].drive == drive) return;
  if (SavedDirCount == DriveCount) return;
  SavedDir& saved = SavedDirs[SavedDirCount++];
  saved.drive = drive;
  GetCurrentDir(saved.path);
}

// Returns 0 on success and 1 on failure. From drive C, "D:\WORK\" loses its last backslash, D is
// selected, and DOS is given "\WORK".
int16_t ChangeDir(const char* path, int16_t remember) {
  char work[PathSize];
  size_t length = 0;
  while (length < PathSize && path[length]) ++length;
  if (length == PathSize) return 1;  // longer than any path DOS takes
  std::memcpy(work, path, length + 1);
  // "X:\" and "\" name a root and keep their backslash.
  if (length > 1 && work[length - 1] == '\\' && work[length - 2] != ':') work[--length] = '\0';

  const char* rest = work;
  int16_t oldDrive = GetDrive();
  bool driveChanged = false;
  if (length >= 2 && work[1] == ':') {
    int16_t drive = DriveLetter(work[0]);
    if (drive != oldDrive) {
      if (SetDrive(drive)) return 1;
      driveChanged = true;
    }
    rest = work + 2;
  }
  // Must follow the drive switch: the directory worth saving is the target drive's, just before it
  // changes.
  if (remember) SaveCurrentDir();
  if (DosChangeDir(rest) == DosOk) return 0;
  // A failed change must not leave the caller on another drive.
  if (driveChanged) SetDrive(oldDrive);
  return 1;
}

// Part of this layer's interface; nothing in kvusers calls it.
void RestoreDirs() {
  while (SavedDirCount > 0) ChangeDir(SavedDirs[--SavedDirCount].path, 0);
}
