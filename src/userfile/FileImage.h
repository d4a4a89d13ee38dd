// The user control file as the status listing reads it (read only, denying
// nothing), but never more of it than the format holds, however large the
// file; and what in it would surprise the program or the workstations: for
// the companion's check and the program's --check.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "userfile/UserFile.h"

struct FileImage {
  UserFileHeader header;
  uint16_t headBytes;               // fewer than 4 when the file is shorter than a head
  std::vector<UserRecord> records;  // every whole record among the first 255, also beyond the count
  uint32_t partialBytes;            // after the last whole record, within the first 255
  uint32_t excessBytes;             // after the 255th record: more than the format holds, never read
};

// Reads the file at a DOS path. 0 when read; 1 otherwise, with the DOS error
// of the open in *openError (DosOk when the open succeeded and a read failed).
int16_t ReadFileImage(const char* dosPath, FileImage* image, uint16_t* openError);

unsigned CountOf(const UserFileHeader& header);
bool MarkerValid(const UserFileHeader& header);
// The counted records by state; seats are those not deleted.
struct SeatCounts {
  unsigned free = 0, inUse = 0, deleted = 0;
  unsigned Seats() const { return free + inUse; }
  void Add(const UserRecord& record);
  bool operator==(const SeatCounts&) const = default;
};
SeatCounts CountSeats(const FileImage& image);
// What makes the file unusable to the program ("has an invalid head", ...),
// or "" when the head is valid and every counted record is there.
std::string FileFault(const FileImage& image);
// One thing that would surprise the program or the workstations: a code
// that scripts go by and the line that says it.
struct FileFinding {
  const char* code;
  std::string message;
};
// Each of them: an invalid head (head_short, marker_wrong), a count above
// 255 (count_above_255), fewer records than counted (records_missing), a
// partial record (partial_record), records beyond the count (beyond_count),
// bytes beyond the most the format holds (beyond_format), a serial number
// listed more than once (serial_repeated), serial 0 not marked deleted
// (serial_zero_not_deleted), one user ID holding several seats
// (user_several_seats).
std::vector<FileFinding> FileFindings(const FileImage& image);

// Bytes as they are shown: printable ASCII as it is, the backslash (unless
// backslashAsIs, as in DOS paths) and every other byte as \xNN.
std::string ShownText(std::string_view bytes, bool backslashAsIs = false);
// A user ID's bytes up to the first NUL, as ShownText shows them.
std::string ShownUserId(const uint8_t* id);
// All 16 bytes as 32 lowercase hexadecimal digits.
std::string UserIdHex(const uint8_t* id);
