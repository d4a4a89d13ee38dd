// Linear search of the counted records for a serial number.
#include "userfile/UserFile.h"

namespace {

int16_t CloseAndFail(int16_t* handle) {
  DosClose(*handle);
  *handle = -1;
  return 1;
}

}  // namespace

int16_t FindSerial(const char* path, const SerialNumber& serial, int16_t* handle) {
  if (OpenUserFile(path, OpenReadWrite, ShareDenyWrite, handle) != 0) return 1;

  // All counted records in one read; the position after it is the one a
  // record-by-record search leaves after a miss: just after the last record.
  UserRecord records[MaxRecordCount];
  const uint16_t counted = RecordCount;
  uint16_t present = 0;
  if (ReadUserRecords(*handle, records, counted, &present) != 0) return CloseAndFail(handle);

  for (uint16_t i = 0; i < present; ++i) {
    if (!SameSerial(records[i].serial, serial)) continue;
    const int32_t afterRecord = UserFileHeaderBytes + UserRecordBytes * (i + 1);
    int32_t position = 0;
    if (DosSeek(*handle, afterRecord, SeekStart, &position) != DosOk) return CloseAndFail(handle);
    return -1;
  }
  return present < counted ? CloseAndFail(handle) : 0;
}
