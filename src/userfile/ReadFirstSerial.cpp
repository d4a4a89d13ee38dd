// The first serial number of a distribution-disk file.
#include "userfile/UserFile.h"

int16_t ReadFirstSerial(const char* path, SerialNumber* serial) {
  int16_t handle = -1;
  if (OpenUserFile(path, OpenRead, ShareDenyNone, &handle) != 0) return 1;
  constexpr int32_t FirstSerialOffset = UserFileHeaderBytes + UserIdBytes;
  int32_t position = 0;
  uint16_t transferred = 0;
  const bool read = DosSeek(handle, FirstSerialOffset, SeekStart, &position) == DosOk &&
                    DosRead(handle, serial->bytes, SerialBytes, &transferred) == DosOk &&
                    transferred == SerialBytes;
  DosClose(handle);
  return read ? 0 : 1;
}
