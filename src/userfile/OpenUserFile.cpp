// Opening a user control file and validating its head.
#include "userfile/UserFile.h"

uint16_t RecordCount;
uint16_t UserFileOpenError;

namespace {

// Reads exactly two bytes; false on an error or a short read.
bool ReadTwo(int16_t handle, uint8_t* bytes) {
  uint16_t transferred = 0;
  return DosRead(handle, bytes, 2, &transferred) == DosOk && transferred == 2;
}

}  // namespace

int16_t OpenUserFile(const char* path, uint16_t access, uint16_t sharing, int16_t* handle) {
  *handle = -1;
  UserFileOpenError = DosOpen(path, access | sharing, handle);
  if (UserFileOpenError != DosOk) {
    *handle = -1;
    return 1;
  }
  UserFileHeader header{};
  bool valid = ReadTwo(*handle, header.marker) && ReadTwo(*handle, header.count);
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
