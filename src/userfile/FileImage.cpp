// The user control file read as far as the format goes, and what in it
// would surprise the program or the workstations. It only reads.
#include "userfile/FileImage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "userfile/UserFileState.h"

namespace {

template <typename... Values>
std::string Format(const char* format, Values... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Groups of more than one record sharing a key, each as its records' indexes,
// in the order of their first record.
template <typename Key>
std::vector<std::vector<size_t>> Repeated(const std::map<Key, std::vector<size_t>>& groups) {
  std::vector<std::vector<size_t>> repeated;
  for (const auto& [key, indexes] : groups) {
    if (indexes.size() > 1) repeated.push_back(indexes);
  }
  std::sort(repeated.begin(), repeated.end());
  return repeated;
}

std::string Joined(const std::vector<size_t>& indexes, const std::vector<UserRecord>* serialsOf = nullptr) {
  std::string joined;
  for (const size_t i : indexes) {
    if (!joined.empty()) joined += ", ";
    joined += serialsOf ? std::to_string(SerialValue((*serialsOf)[i].serial)) : std::to_string(i);
  }
  return joined;
}

std::vector<FileFinding> HeadFindings(const FileImage& image) {
  std::vector<FileFinding> found;
  const unsigned count = CountOf(image.header);
  const size_t present = image.records.size();
  if (count > MaxRecordCount) found.push_back({"count_above_255", Format("count %u is above 255", count)});
  if (present < count) {
    found.push_back({"records_missing", Format("fewer records than counted: %zu of %u", present, count)});
  }
  if (image.partialBytes > 0) {
    found.push_back({"partial_record",
                     Format("partial record: %u bytes at record %zu", unsigned{image.partialBytes}, present)});
  }
  if (present > count) {
    found.push_back({"beyond_count", Format("records beyond the count: %zu, from record %u", present - count, count)});
  }
  if (image.excessBytes > 0) {
    found.push_back({"beyond_format", Format("%u bytes after record 254, more than the format holds: not read",
                                             unsigned{image.excessBytes})});
  }
  return found;
}

// Every whole record counts here, also those beyond the count: the status
// listing shows them all.
std::vector<FileFinding> RecordFindings(const std::vector<UserRecord>& records) {
  std::vector<FileFinding> found;
  std::map<int32_t, std::vector<size_t>> bySerial;
  std::map<std::string, std::vector<size_t>> byUser;
  for (size_t i = 0; i < records.size(); ++i) {
    const UserRecord& record = records[i];
    if (!RecordDeleted(record)) bySerial[SerialValue(record.serial)].push_back(i);
    if (RecordInUse(record)) byUser[ShownUserId(record.userId)].push_back(i);
  }
  for (const auto& indexes : Repeated(bySerial)) {
    found.push_back({"serial_repeated", "serial " + std::to_string(SerialValue(records[indexes[0]].serial)) +
                                            " listed " + std::to_string(indexes.size()) + " times: records " +
                                            Joined(indexes)});
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const UserRecord& record = records[i];
    if (SerialValue(record.serial) == 0 && std::memcmp(record.userId, DeletedUserId, UserIdBytes) != 0) {
      found.push_back({"serial_zero_not_deleted", Format("record %zu: serial 0 but not marked deleted (user ID %s)", i,
                                                         UserIdHex(record.userId).c_str())});
    }
  }
  for (const auto& indexes : Repeated(byUser)) {
    found.push_back({"user_several_seats", "user ID \"" + ShownUserId(records[indexes[0]].userId) + "\" holds " +
                                               std::to_string(indexes.size()) + " seats: serials " +
                                               Joined(indexes, &records)});
  }
  return found;
}

}  // namespace

unsigned CountOf(const UserFileHeader& header) { return header.count[0] | header.count[1] << 8; }

bool MarkerValid(const UserFileHeader& header) {
  return header.marker[0] == UserFileMarker[0] && header.marker[1] == UserFileMarker[1];
}

int16_t ReadFileImage(const char* dosPath, FileImage* image, uint16_t* openError) {
  int16_t handle = -1;
  *openError = DosOpen(dosPath, OpenRead | ShareDenyNone, &handle);
  if (*openError != DosOk) return 1;

  // The head and the most records a file can count, in one read; the size
  // tells what lies beyond them.
  *image = FileImage{};
  UserFileImage bytes;
  uint16_t read = 0;
  int32_t size = 0;
  const bool done = DosRead(handle, &bytes, UserFileHeaderBytes + UserRecordBytes * MaxRecordCount, &read) == DosOk &&
                    DosSeek(handle, 0, SeekEnd, &size) == DosOk;
  DosClose(handle);
  if (!done) return 1;
  image->header = bytes.header;
  image->headBytes = read < UserFileHeaderBytes ? read : UserFileHeaderBytes;
  bytes.bytes = read;
  image->records.assign(bytes.records, bytes.records + ImageRecords(bytes));
  image->partialBytes = read - image->headBytes - UserRecordBytes * static_cast<uint32_t>(image->records.size());
  image->excessBytes = size > read ? static_cast<uint32_t>(size - read) : 0;
  return 0;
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

std::string FileFault(const FileImage& image) {
  if (image.headBytes < UserFileHeaderBytes) return "is shorter than a head";
  if (!MarkerValid(image.header) || CountOf(image.header) > MaxRecordCount) return "has an invalid head";
  if (image.records.size() < CountOf(image.header)) return "holds fewer records than its count";
  return "";
}

std::vector<FileFinding> FileFindings(const FileImage& image) {
  if (image.headBytes < UserFileHeaderBytes) {
    return {{"head_short", Format("invalid head: the file is %u bytes long", unsigned{image.headBytes})}};
  }
  // Nothing after a wrong marker can be taken for this file's format.
  if (!MarkerValid(image.header)) {
    return {{"marker_wrong", Format("invalid head: marker %02X %02X instead of 01 0A", image.header.marker[0],
                                    image.header.marker[1])}};
  }
  std::vector<FileFinding> found = HeadFindings(image);
  const std::vector<FileFinding> records = RecordFindings(image.records);
  found.insert(found.end(), records.begin(), records.end());
  return found;
}
