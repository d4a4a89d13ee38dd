// One sample of the user control file for the seat history.
#include <cstring>

#include "History.h"
#include "Station.h"

SeatSample TakeSample(const std::string& hostPath) {
  SeatSample sample;
  int16_t handle = -1;
  UserFileImage image;
  // Only the counted records are seats: one read brings the head and all of them.
  if (OpenAndReadUserFile(DosPathOf(hostPath).c_str(), OpenRead, ShareDenyNone, &handle, &image, MaxRecordCount) != 0) {
    sample.gap = UserFileOpenError != DosOk  ? "cannot open: " + FailureText(UserFileOpenError, hostPath)
                 : image.bytes < UserFileHeaderBytes ? "the file is shorter than a head"
                                                     : "the file has an invalid head";
    return sample;
  }
  DosClose(handle);
  const uint16_t count = RecordCount;
  if (ImageRecords(image) < count) {
    sample.gap = "the file holds fewer records than its count";
    return sample;
  }
  for (uint16_t i = 0; i < count; ++i) {
    const UserRecord& record = image.records[i];
    sample.counts.Add(record);
    if (!RecordInUse(record)) continue;
    SeatSample::Held& held = sample.held[i];
    std::memcpy(held.userId, record.userId, sizeof held.userId);
    held.serial = record.serial;
  }
  return sample;
}
