// The whole user control file read at once, as the status listing reads it.
#include "Station.h"

unsigned CountOf(const UserFileHeader& header) { return header.count[0] | header.count[1] << 8; }

bool MarkerValid(const UserFileHeader& header) {
  return header.marker[0] == UserFileMarker[0] && header.marker[1] == UserFileMarker[1];
}

std::string ReadFileImage(const std::string& hostPath, FileImage* image) {
  int16_t handle = -1;
  const uint16_t opened = DosOpen(DosPathOf(hostPath).c_str(), OpenRead | ShareDenyNone, &handle);
  if (opened != DosOk) return "cannot open " + hostPath + ": " + DosErrorText(opened);

  *image = FileImage{};
  bool read = DosRead(handle, &image->header, sizeof image->header, &image->headBytes) == DosOk;
  // A read short of what was asked is the end of the file.
  for (uint16_t got = MaxRecordsPerRead; read && image->headBytes == UserFileHeaderBytes && got == MaxRecordsPerRead;) {
    const size_t at = image->records.size();
    image->records.resize(at + MaxRecordsPerRead);
    read = ReadUserRecords(handle, &image->records[at], MaxRecordsPerRead, &got) == 0;
    image->records.resize(at + (read ? got : 0));
  }
  int32_t end = 0;
  read = read && DosSeek(handle, 0, SeekCurrent, &end) == DosOk;
  image->partialBytes = read ? end - image->headBytes - UserRecordBytes * image->records.size() : 0;
  DosClose(handle);
  return read ? "" : "cannot read " + hostPath;
}

std::string FileFault(const FileImage& image) {
  if (image.headBytes < UserFileHeaderBytes) return "is shorter than a head";
  if (!MarkerValid(image.header) || CountOf(image.header) > MaxRecordCount) return "has an invalid head";
  if (image.records.size() < CountOf(image.header)) return "holds fewer records than its count";
  return "";
}

void SeatCounts::Add(const UserRecord& record) {
  switch (StateOfRecord(record)) {
    case RecordState::Free: ++free; break;
    case RecordState::InUse: ++inUse; break;
    case RecordState::Deleted: ++deleted; break;
  }
}

SeatCounts CountSeats(const FileImage& image) {
  SeatCounts counts;
  for (size_t i = 0; i < CountOf(image.header) && i < image.records.size(); ++i) counts.Add(image.records[i]);
  return counts;
}
