// Add and Delete: the serial numbers of a distribution disk, one after the
// other, against the user control file.
#include "admin/DiskUsers.h"

#include <cstdio>

#include "admin/DriveLetter.h"
#include "admin/OrderingNotice.h"
#include "admin/StartupPaths.h"
#include "admin/TitleScreen.h"
#include "menus/MessageBox.h"
#include "platform/core/Glyphs.h"

namespace {

// What the operation does after one serial number.
enum class Next { Go, Stop };

// The file is closed before any message: no handle stays open, denying
// write to every workstation, while a message waits for its key. A miss is
// appended through the search's own open, which leaves the handle where the
// record goes and has kept other writers out since the search.
Next AddSerial(const SerialNumber& serial) {
  const char* path = UserFilePath.c_str();
  int16_t handle = -1;
  switch (FindSerial(path, serial, &handle)) {
    case 0:
      if (WriteFoundRecord(handle, 0, BlankUserId, serial) == 0) return Next::Go;
      ErrorBox("Cannot write user file");
      return Next::Stop;
    case -1:
      DosClose(handle);
      ErrorBox("User already exists");
      return Next::Go;
    default:
      ErrorBox("Cannot read user file %s", path);
      return Next::Stop;
  }
}

// Marks the record deleted whatever its user ID holds. A close that cannot
// commit the write counts as a failed write.
Next DeleteSerial(const SerialNumber& serial) {
  int16_t handle = -1;
  const int16_t found = FindSerial(UserFilePath.c_str(), serial, &handle);
  if (found != -1) {
    if (found == 0) DosClose(handle);
    ErrorBox("Cannot find serial number in user file");
    return Next::Go;
  }
  if (DeleteFoundRecord(handle) != 0) ErrorBox("Cannot write user file");
  return Next::Go;
}

// The frame that Add and Delete share: the notice, the drive, the disk, each
// of its serial numbers in turn, and the main screen on every way out.
void ForEachDiskSerial(Next (*step)(const SerialNumber&)) {
  ShowOrderingNotice();
  DiskSerials disk{};
  if (const int16_t letter = AskDriveLetter(); letter != 0 && ReadDistributionDisk(letter, &disk) == 0) {
    SerialNumber serial = disk.first;
    for (uint16_t i = 0; i < disk.count && step(serial) == Next::Go; ++i) IncrementSerial(&serial);
  }
  ShowTitleScreen();
}

}  // namespace

int16_t ReadDistributionDisk(int16_t letter, DiskSerials* disk) {
  const auto drive = char(FoldUpper(uint8_t(letter)));
  char singlePath[16];
  char packPath[16];
  std::snprintf(singlePath, sizeof singlePath, "%c:%s", drive, UserFileName);
  std::snprintf(packPath, sizeof packPath, "%c:%s", drive, PackFileName);
  if (ReadFirstSerial(singlePath, &disk->first) == 0) {
    disk->count = 1;  // a disk with both files counts as a single-user disk
    return 0;
  }
  if (ReadFirstSerial(packPath, &disk->first) == 0) {
    disk->count = RecordCount;  // the pack file's, until the next open
    return 0;
  }
  ErrorBox("Cannot read user file %s", singlePath);
  return 1;
}

void AddUsers() { ForEachDiskSerial(AddSerial); }

void DeleteUsers() { ForEachDiskSerial(DeleteSerial); }
