// Reading many records in one call: on a network drive every read is a round trip.
#include "userfile/UserFile.h"

int16_t ReadUserRecords(int16_t handle, UserRecord* records, uint16_t maxRecords, uint16_t* recordsRead) {
  *recordsRead = 0;
  if (maxRecords == 0) return 0;
  if (maxRecords > MaxRecordsPerRead) maxRecords = MaxRecordsPerRead;
  uint16_t transferred = 0;
  if (DosRead(handle, records, static_cast<uint16_t>(maxRecords * UserRecordBytes), &transferred) != DosOk) {
    return 1;
  }
  *recordsRead = transferred / UserRecordBytes;
  return 0;
}
