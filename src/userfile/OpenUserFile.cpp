// Opening a user control file and validating its head.
#include <cstddef>
#include <cstring>

#include "userfile/UserFile.h"

static_assert(offsetof(UserFileImage, records) == UserFileHeaderBytes, "the records follow the head as in the file");

namespace {

// Opens path and reads its first size bytes (at least the head) into bytes in
// one read: on a network drive each read is a round trip, and a head cut
// short fails either way. 0 with the head valid and RecordCount set; 1 with
// the handle closed and -1 otherwise.
int16_t OpenAndRead(const char* path, uint16_t mode, int16_t* handle, void* bytes, uint16_t size,
                    uint16_t* transferred) {
  *handle = -1;
  *transferred = 0;
  UserFileOpenError = DosOpen(path, mode, handle);
  if (UserFileOpenError != DosOk) {
    *handle = -1;
    return 1;
  }
  UserFileHeader header{};
  bool valid = DosRead(*handle, bytes, size, transferred) == DosOk && *transferred >= sizeof header;
  if (valid) {
    std::memcpy(&header, bytes, sizeof header);
    RecordCount = static_cast<uint16_t>(header.count[0] | header.count[1] << 8);
  }
  valid = valid && header.marker[0] == UserFileMarker[0] && header.marker[1] == UserFileMarker[1] &&
          RecordCount <= MaxRecordCount;
  if (!valid) {
    DosClose(*handle);
    *handle = -1;  // so that no caller closes a handle number DOS may hand out again
    return 1;
  }
  return 0;
}

}  // namespace

int16_t OpenUserFile(const char* path, uint16_t access, uint16_t sharing, int16_t* handle) {
  UserFileHeader header;
  uint16_t transferred = 0;
  return OpenAndRead(path, access | sharing, handle, &header, sizeof header, &transferred);
}

int16_t OpenAndReadUserFile(const char* path, uint16_t access, uint16_t sharing, int16_t* handle,
                            UserFileImage* image, uint16_t maxRecords) {
  if (maxRecords > MaxRecordCount + 1) maxRecords = MaxRecordCount + 1;
  const auto size = static_cast<uint16_t>(UserFileHeaderBytes + UserRecordBytes * maxRecords);
  const int16_t result = OpenAndRead(path, access | sharing, handle, image, size, &image->bytes);
  image->endsFile = image->bytes < size;
  return result;
}

uint16_t ImageRecords(const UserFileImage& image) {
  return image.bytes < UserFileHeaderBytes ? 0 : (image.bytes - UserFileHeaderBytes) / UserRecordBytes;
}
