// What a report writer does to the user control file: claim a free seat at
// its start, release it at its end. Delete is the administrator's.
#include <cstring>

#include "Station.h"

// Only another open's sharing mode is worth waiting out.
SeatResult OpenFailure() {
  return UserFileOpenError == DosAccessDenied && DosOpenRefusal() == DosSharingViolation ? SeatResult::Refused
                                                                                           : SeatResult::Failed;
}

namespace {

SeatResult Close(int16_t handle, SeatResult result) {
  return DosClose(handle) == DosOk ? result : SeatResult::Failed;
}

// FindSerial for release and delete: Done with the handle just after serial's
// record, else the result to give, the handle closed.
SeatResult FindSeat(const std::string& dosPath, const SerialNumber& serial, int16_t* handle) {
  switch (FindSerial(dosPath.c_str(), serial, handle)) {
    case -1: return SeatResult::Done;
    case 0: return Close(*handle, SeatResult::NotFound);
    default: return OpenFailure();
  }
}

// After FindSerial's -1: whether the record found still holds ownId.
bool FoundRecordHolds(int16_t handle, const uint8_t* ownId) {
  UserRecord record;
  return ReadFoundRecord(handle, &record) == 0 && std::memcmp(record.userId, ownId, UserIdBytes) == 0;
}

}  // namespace

SeatResult ClaimSeat(const std::string& dosPath, const uint8_t userId[16], const SerialNumber* wanted,
                     SerialNumber* taken) {
  // The head and every record it can count in one read: what the claim
  // changes is put back from it should the write fail.
  int16_t handle = -1;
  UserFileImage image;
  if (OpenAndReadUserFile(dosPath.c_str(), OpenReadWrite, ShareDenyWrite, &handle, &image, MaxRecordCount + 1) != 0) {
    return OpenFailure();
  }
  const UserRecord* records = image.records;
  const uint16_t present = ImageRecords(image) < RecordCount ? ImageRecords(image) : RecordCount;
  if (present < RecordCount) return Close(handle, SeatResult::Failed);

  int seat = -1;
  for (int i = 0; i < present && seat < 0; ++i) {
    if (wanted ? SameSerial(records[i].serial, *wanted) : RecordFree(records[i])) seat = i;
  }
  if (seat < 0) return Close(handle, wanted ? SeatResult::NotFound : SeatResult::NoSeat);
  if (!RecordFree(records[seat])) return Close(handle, SeatResult::NoSeat);

  const FileChange claim{UserFileHeaderBytes + UserRecordBytes * seat, userId, UserIdBytes};
  if (CommitChanges(handle, image, &claim, 1) != 0) return Close(handle, SeatResult::Failed);
  *taken = records[seat].serial;
  return Close(handle, SeatResult::Done);
}

SeatResult ReleaseSeat(const std::string& dosPath, const SerialNumber& serial, const uint8_t* ownId) {
  int16_t handle = -1;
  if (const SeatResult found = FindSeat(dosPath, serial, &handle); found != SeatResult::Done) return found;
  if (ownId && !FoundRecordHolds(handle, ownId)) return Close(handle, SeatResult::NotFound);
  const uint8_t blank[UserIdBytes] = {};
  return RewriteFoundUserId(handle, blank) == 0 ? SeatResult::Done : SeatResult::Failed;
}

SeatResult DeleteSeat(const std::string& dosPath, const SerialNumber& serial) {
  int16_t handle = -1;
  if (const SeatResult found = FindSeat(dosPath, serial, &handle); found != SeatResult::Done) return found;
  return DeleteFoundRecord(handle) == 0 ? SeatResult::Done : SeatResult::Failed;
}

std::string SeatResultText(SeatResult result, const std::string& hostPath) {
  switch (result) {
    case SeatResult::Done: return "done";
    case SeatResult::Refused: return "the file is held by another open: " + DosErrorText(UserFileOpenError);
    case SeatResult::NoSeat: return "no free seat";
    case SeatResult::NotFound: return "no record carries that serial number";
    case SeatResult::Failed: break;
  }
  if (UserFileOpenError != DosOk) return FailureText(UserFileOpenError, hostPath);
  if (HostLastError() != 0) return FailureText(DosOk, hostPath) + "; the file is as it was";
  return "not a valid user control file: an invalid head, or fewer records than its count";
}
