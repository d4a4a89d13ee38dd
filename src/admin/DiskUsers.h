// Adding and deleting the serial numbers of a distribution disk (Disk 1 of a
// single-user set, KVUSERS.DAT, or of a network pack, KVLANPAK.DAT).
#pragma once
#include <cstdint>

#include "userfile/UserFile.h"

// The serial numbers a distribution disk stands for: count consecutive ones
// from first.
struct DiskSerials {
  SerialNumber first;
  uint16_t count;
};

// Reads the disk in the drive of letter (either case): the single-user file
// first, then the pack file. 0; or 1 after "Cannot read user file %s" with
// the single-user file's path.
int16_t ReadDistributionDisk(int16_t letter, DiskSerials* disk);

// Append the disk's serial numbers as free records / mark them deleted. Both
// ask for the drive and end with the main screen redrawn.
void AddUsers();
void DeleteUsers();
