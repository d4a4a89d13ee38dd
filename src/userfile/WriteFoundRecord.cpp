// Rewriting a record in place or appending one, then rewriting the count.
#include <cstring>

#include "userfile/UserFile.h"

int16_t WriteFoundRecord(int16_t handle, int16_t found, const uint8_t* userId, const SerialNumber& serial) {
  // The search left the position just after the record found, or just after
  // the last counted record, where an append goes.
  int32_t end = 0;
  bool written = DosSeek(handle, 0, SeekCurrent, &end) == DosOk;
  if (found != -1 && RecordCount >= MaxRecordCount) {
    written = false;  // a count of 256 would make every later open refuse the file
  } else if (found != -1) {
    ++RecordCount;
    end += UserRecordBytes;
  }

  UserRecord record;
  std::memcpy(record.userId, userId, UserIdBytes);
  record.serial = serial;
  const uint8_t count[2] = {static_cast<uint8_t>(RecordCount), static_cast<uint8_t>(RecordCount >> 8)};
  // The count last, so that it never counts a record not yet whole.
  const FileChange changes[] = {{end - UserRecordBytes, &record, UserRecordBytes}, {2, count, sizeof count}};
  written = written && CommitChanges(handle, SearchImage, changes, 2) == 0;
  return CloseAfterWrite(handle, written);
}
