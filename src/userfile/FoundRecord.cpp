// The record that FindSerial found, read and rewritten through the handle of
// the search: its deny-write open has kept other writers out since then.
#include "userfile/UserFile.h"

int16_t SeekToFoundRecord(int16_t handle) {
  int32_t position = 0;
  return DosSeek(handle, -static_cast<int32_t>(UserRecordBytes), SeekCurrent, &position) == DosOk ? 0 : 1;
}

int16_t ReadFoundRecord(int16_t handle, UserRecord* record) {
  uint16_t read = 0;
  return SeekToFoundRecord(handle) == 0 && ReadUserRecords(handle, record, 1, &read) == 0 && read == 1 ? 0 : 1;
}

int16_t RewriteFoundUserId(int16_t handle, const uint8_t* userId) {
  return CloseAfterWrite(handle, SeekToFoundRecord(handle) == 0 && WriteExactly(handle, userId, UserIdBytes) == 0);
}

int16_t DeleteFoundRecord(int16_t handle) {
  constexpr SerialNumber deletedSerial{};
  return CloseAfterWrite(handle, SeekToFoundRecord(handle) == 0 &&
                                     WriteRecordFields(handle, DeletedUserId, deletedSerial) == 0);
}
