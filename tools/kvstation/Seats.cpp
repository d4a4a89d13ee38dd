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
  int16_t handle = -1;
  if (OpenUserFile(dosPath.c_str(), OpenReadWrite, ShareDenyWrite, &handle) != 0) return OpenFailure();
  UserRecord records[MaxRecordCount];
  uint16_t present = 0;
  if (ReadUserRecords(handle, records, RecordCount, &present) != 0 || present < RecordCount) {
    return Close(handle, SeatResult::Failed);
  }

  int seat = -1;
  for (int i = 0; i < present && seat < 0; ++i) {
    if (wanted ? SameSerial(records[i].serial, *wanted) : RecordFree(records[i])) seat = i;
  }
  if (seat < 0) return Close(handle, wanted ? SeatResult::NotFound : SeatResult::NoSeat);
  if (!RecordFree(records[seat])) return Close(handle, SeatResult::NoSeat);

  int32_t position = 0;
  if (DosSeek(handle, UserFileHeaderBytes + UserRecordBytes * seat, SeekStart, &position) != DosOk ||
      WriteExactly(handle, userId, UserIdBytes) != 0) {
    return Close(handle, SeatResult::Failed);
  }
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

std::string SeatResultText(SeatResult result) {
  switch (result) {
    case SeatResult::Done: return "done";
    case SeatResult::Refused: return "the file is held by another open: " + DosErrorText(UserFileOpenError);
    case SeatResult::NoSeat: return "no free seat";
    case SeatResult::NotFound: return "no record carries that serial number";
    case SeatResult::Failed: break;
  }
  return UserFileOpenError != DosOk ? DosErrorText(UserFileOpenError)
                                    : "not a valid user control file, or a read or write failed";
}
