// The three record states and the two user IDs that mark them.
#include "userfile/UserFile.h"

// Sorts a record by its serial number and the first byte of its user ID alone; the three
// predicates share StateOfRecord, so exactly one holds for a record.
const uint8_t BlankUserId[16] = {};
const uint8_t DeletedUserId[16] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

RecordState StateOfRecord(const UserRecord& record) {
  constexpr SerialNumber zero{};
  // Tested before the ID's other values: serial 0 with the ID "alice" is Deleted, not InUse.
  if (SameSerial(record.serial, zero) || record.userId[0] == 0xFF) return RecordState::Deleted;
  return record.userId[0] == 0 ? RecordState::Free : RecordState::InUse;
}

bool RecordFree(const UserRecord& record) { return StateOfRecord(record) == RecordState::Free; }
bool RecordInUse(const UserRecord& record) { return StateOfRecord(record) == RecordState::InUse; }
bool RecordDeleted(const UserRecord& record) { return StateOfRecord(record) == RecordState::Deleted; }
