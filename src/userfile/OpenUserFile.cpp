// Opening a user control file and validating its head.
#include "userfile/UserFile.h"

uint16_t RecordCount;
uint16_t UserFileOpenError;

int16_t OpenUserFile(const char* path, uint16_t access, uint16_t sharing, int16_t* handle) {
  *handle = -1;
  UserFileOpenError = DosOpen(path, access | sharing, handle);
  if (UserFileOpenError != DosOk) {
    *handle = -1;
    return 1;
  }
  // The marker and the count in one read: on a network drive each read is a
  // round trip, and a head cut short fails either way.
  UserFileHeader header{};
  uint16_t transferred = 0;
  bool valid = DosRead(*handle, &header, sizeof header, &transferred) == DosOk && transferred == sizeof header;
  if (valid) RecordCount = static_cast<uint16_t>(header.count[0] | header.count[1] << 8);
  valid = valid && header.marker[0] == UserFileMarker[0] && header.marker[1] == UserFileMarker[1] &&
          RecordCount <= MaxRecordCount;
  if (!valid) {
    DosClose(*handle);
    *handle = -1;  // so that no caller closes a handle number DOS may hand out again
    return 1;
  }
  return 0;
}
