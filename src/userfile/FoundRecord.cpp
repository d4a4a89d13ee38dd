// The record that FindSerial found, read and rewritten through the handle of
// the search: its deny-write open has kept other writers out since then.
#include <cstring>

#include "userfile/UserFile.h"

int16_t SeekToFoundRecord(int16_t handle) {
  int32_t position = 0;
  return DosSeek(handle, -static_cast<int32_t>(UserRecordBytes), SeekCurrent, &position) == DosOk ? 0 : 1;
}

int16_t ReadFoundRecord(int16_t handle, UserRecord* record) {
  uint16_t read = 0;
  return SeekToFoundRecord(handle) == 0 && ReadUserRecords(handle, record, 1, &read) == 0 && read == 1 ? 0 : 1;
}

namespace {

// Writes bytes over the start of the record found, whole or not at all, and
// closes the handle.
int16_t RewriteFound(int16_t handle, const void* bytes, uint16_t length) {
  int32_t end = 0;
  const bool found = DosSeek(handle, 0, SeekCurrent, &end) == DosOk && end >= UserFileHeaderBytes + UserRecordBytes;
  const FileChange change{end - UserRecordBytes, bytes, length};
  return CloseAfterWrite(handle, found && CommitChanges(handle, SearchImage, &change, 1) == 0);
}

}  // namespace

int16_t RewriteFoundUserId(int16_t handle, const uint8_t* userId) { return RewriteFound(handle, userId, UserIdBytes); }

int16_t DeleteFoundRecord(int16_t handle) {
  UserRecord deleted{};  // serial number 0
  std::memcpy(deleted.userId, DeletedUserId, UserIdBytes);
  return RewriteFound(handle, &deleted, UserRecordBytes);
}
