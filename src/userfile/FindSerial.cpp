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
  // The head and every record it can count in one read, kept for the write
  // that may follow.
  const UserFileImage& image = SearchImage;
  if (OpenAndReadUserFile(path, OpenReadWrite, ShareDenyWrite, handle, &SearchImage, MaxRecordCount + 1) != 0) return 1;
  const uint16_t counted = RecordCount;
  const uint16_t whole = ImageRecords(image);
  const uint16_t present = whole < counted ? whole : counted;

  // Where a record-by-record search stops: just after the match, or after
  // the last counted record on a miss.
  uint16_t stop = 0;
  while (stop < present && !SameSerial(image.records[stop].serial, serial)) ++stop;
  const bool found = stop < present;
  if (!found && present < counted) return CloseAndFail(handle);
  const int32_t stopPosition = UserFileHeaderBytes + UserRecordBytes * (found ? stop + 1 : counted);
  int32_t position = 0;
  if (stopPosition != image.bytes && DosSeek(*handle, stopPosition, SeekStart, &position) != DosOk)
    return CloseAndFail(handle);
  return found ? -1 : 0;
}
