// The first serial number of a distribution-disk file.
#include <cstring>

#include "userfile/UserFile.h"

int16_t ReadFirstSerial(const char* path, SerialNumber* serial) {
  // The head and the first record in one read, the serial number at the end of it.
  int16_t handle = -1;
  UserFileImage image;
  if (OpenAndReadUserFile(path, OpenRead, ShareDenyNone, &handle, &image, 1) != 0) return 1;
  const bool read = ImageRecords(image) == 1;
  if (read) std::memcpy(serial->bytes, image.records[0].serial.bytes, SerialBytes);
  DosClose(handle);
  return read ? 0 : 1;
}
