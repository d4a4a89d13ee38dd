// Rewriting a record in place or appending one, then rewriting the count.
#include <cstring>

#include "userfile/UserFile.h"

int16_t WriteRecordCount(int16_t handle, uint16_t count) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8)};
  int32_t position = 0;
  return DosSeek(handle, 2, SeekStart, &position) == DosOk && WriteExactly(handle, bytes, sizeof bytes) == 0 ? 0 : 1;
}

int16_t WriteRecordFields(int16_t handle, const uint8_t* userId, const SerialNumber& serial) {
  UserRecord record;
  std::memcpy(record.userId, userId, UserIdBytes);
  record.serial = serial;
  return WriteExactly(handle, &record, UserRecordBytes);
}

int16_t WriteUserRecord(const char* path, const uint8_t* userId, const SerialNumber& serial) {
  int16_t handle = -1;
  const int16_t found = FindSerial(path, serial, &handle);
  return found == 1 ? 1 : WriteFoundRecord(handle, found, userId, serial);
}

int16_t WriteFoundRecord(int16_t handle, int16_t found, const uint8_t* userId, const SerialNumber& serial) {
  bool written = true;
  if (found == -1) {
    written = SeekToFoundRecord(handle) == 0;
  } else if (RecordCount >= MaxRecordCount) {
    written = false;  // a count of 256 would make every later open refuse the file
  } else {
    ++RecordCount;  // the search left the position just after the last counted record
  }

  written = written && WriteRecordFields(handle, userId, serial) == 0 && WriteRecordCount(handle, RecordCount) == 0;
  return CloseAfterWrite(handle, written);
}
