// The user control file KVUSERS.DAT and the distribution-disk files of the
// same format: a 4-byte head (marker 01 0A, record count least significant
// byte first) followed by 20-byte records. Results: 0 success, 1 failure,
// -1 found (FindSerial). Nothing here ever shows a message.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/files/DosFiles.h"

// The user control file, and the one a network pack's distribution disk
// carries in place of a single-user disk's KVUSERS.DAT.
constexpr char UserFileName[] = "KVUSERS.DAT";
constexpr char PackFileName[] = "KVLANPAK.DAT";

// A 32-bit serial number held most significant byte first.
struct SerialNumber {
  uint8_t bytes[4];
};

struct UserRecord {
  uint8_t userId[16];  // text up to the first NUL, or 16 characters; all zero when free
  SerialNumber serial;  // 0 when deleted
};
static_assert(sizeof(UserRecord) == 20);

struct UserFileHeader {
  uint8_t marker[2];  // 0x01 0x0A
  uint8_t count[2];   // least significant byte first
};
static_assert(sizeof(UserFileHeader) == 4);

constexpr uint16_t UserIdBytes = 16;
constexpr uint16_t SerialBytes = 4;
constexpr uint16_t UserRecordBytes = 20;
constexpr uint16_t UserFileHeaderBytes = 4;
constexpr uint8_t UserFileMarker[2] = {0x01, 0x0A};
constexpr uint16_t MaxRecordCount = 255;

// The user IDs of a free and of a deleted record. BlankUserId also supplies
// the four zero bytes written as a deleted record's serial number.
extern const uint8_t BlankUserId[16];
extern const uint8_t DeletedUserId[16];

// The record count of the file that OpenUserFile opened last.
extern uint16_t RecordCount;

// The DOS error code of OpenUserFile's last open (DosOk when the open itself
// succeeded, whatever the head held), for callers that retry a refusal.
extern uint16_t UserFileOpenError;

// Opens path with access (OpenRead, OpenReadWrite) and sharing (ShareDenyWrite,
// ShareDenyNone, ...), stores the handle (-1 when the open failed) and reads
// the head into RecordCount. 0: head valid, count <= 255, positioned at the
// first record. 1: otherwise; the handle is closed and set to -1.
int16_t OpenUserFile(const char* path, uint16_t access, uint16_t sharing, int16_t* handle);

// A user control file's head and the records after it, as one read brings
// them in: on a network drive every read is a round trip.
struct UserFileImage {
  UserFileHeader header;
  UserRecord records[MaxRecordCount + 1];  // the most a file can count, and one more
  uint16_t bytes;  // how many bytes of header and records were read: where the handle stands
  bool endsFile;   // the read stopped short of what was asked: the file ends after bytes
};

// OpenUserFile that reads, in the one read of the head, up to maxRecords
// (at most MaxRecordCount + 1) of the records after it into image. 0: head
// valid, the handle open after the bytes read (image->bytes). 1: as
// OpenUserFile.
int16_t OpenAndReadUserFile(const char* path, uint16_t access, uint16_t sharing, int16_t* handle,
                            UserFileImage* image, uint16_t maxRecords);
// The records of image that came whole.
uint16_t ImageRecords(const UserFileImage& image);

// What FindSerial read of the file it left open (the head and up to 256
// records), so that a write after the search can put back what it changed.
extern UserFileImage SearchImage;

// One write of a change to an open user control file.
struct FileChange {
  int32_t at;  // offset from the start of the file
  const void* bytes;
  uint16_t length;
};
// Makes the changes in order and commits them: 0. When a write or the commit
// fails, the file is put back byte for byte as before shows it (before: what
// was read of it under this same open, which has denied writing to others
// since): each changed byte is written back, what was appended is cut off
// again (shortening needs no space), and that is committed; 1. Every change
// must lie within before's bytes or just after the end of the file.
int16_t CommitChanges(int16_t handle, const UserFileImage& before, const FileChange* changes, uint16_t count);

// Opens path read/write deny-write and looks for serial among the counted
// records. -1: found, handle open just after that record. 0: not found, handle
// open just after the last counted record. 1: open failed or the file holds
// fewer records than counted before a match; handle closed and set to -1.
// The caller closes the handle after -1 and 0.
int16_t FindSerial(const char* path, const SerialNumber& serial, int16_t* handle);

// On the handle that FindSerial left with found (-1 or 0) for serial, so that
// a search and its write share one open: rewrites the record found in place,
// or appends one after the counted records, then rewrites the count; closes
// the handle. 0 or 1 (also when the commit fails); a failure leaves the file
// as it was (CommitChanges). An append to a file that already holds 255
// records fails before anything is written.
int16_t WriteFoundRecord(int16_t handle, int16_t found, const uint8_t* userId, const SerialNumber& serial);

// Opens path read-only deny-none (setting RecordCount) and reads the serial
// number of the first record (offsets 20 to 23). 0 or 1; the file is closed.
int16_t ReadFirstSerial(const char* path, SerialNumber* serial);

// Adds one, carrying from byte 3 up to byte 0, wrapping from all ones to 0.
void IncrementSerial(SerialNumber* serial);

// The stored bytes as a signed 32-bit number, and back.
int32_t SerialValue(const SerialNumber& serial);
SerialNumber SerialFromValue(int32_t value);
bool SameSerial(const SerialNumber& a, const SerialNumber& b);

// Record states, decided by the first byte of the user ID and the serial
// number: deleted when the serial number is 0 or the ID starts with 0xFF,
// free when the ID starts with 0, in use otherwise. (The status listing goes
// by the serial number alone: it lists every record whose serial is not 0.)
enum class RecordState { Free, InUse, Deleted };
RecordState StateOfRecord(const UserRecord& record);
bool RecordFree(const UserRecord& record);
bool RecordInUse(const UserRecord& record);
bool RecordDeleted(const UserRecord& record);

// Reads up to maxRecords records (at most MaxRecordsPerRead, one 64 KB read)
// from the current position of an open file in one read and stores how many
// came whole. 0 when the read call succeeded (even if short: the end of the
// file), 1 when it failed. The handle is left after the bytes read.
constexpr uint16_t MaxRecordsPerRead = UINT16_MAX / UserRecordBytes;
int16_t ReadUserRecords(int16_t handle, UserRecord* records, uint16_t maxRecords, uint16_t* recordsRead);

// After FindSerial's -1: seeks back to the first byte of the record found. 0 or 1.
int16_t SeekToFoundRecord(int16_t handle);
// After FindSerial's -1: reads the record found, leaving the handle just after
// it again. 0, or 1 when the seek or the read fails or falls short.
int16_t ReadFoundRecord(int16_t handle, UserRecord* record);
// After FindSerial's -1 (and any ReadFoundRecord): writes userId over the user
// ID of the record found, its serial number untouched, whole or not at all
// (CommitChanges), and closes the handle. 0, or 1 when the write or its
// commit fails.
int16_t RewriteFoundUserId(int16_t handle, const uint8_t* userId);
// The same marking the record deleted, whatever its user ID holds:
// DeletedUserId and a serial number of 0, in one write.
int16_t DeleteFoundRecord(int16_t handle);

// Writes count bytes at the current position (in pieces when count is more
// than one DOS write can move). 0, or 1 when a write fails or falls short.
int16_t WriteExactly(int16_t handle, const void* bytes, size_t count);

// Closes handle after writes through it. 0 when written is true and the close
// committed the data, else 1.
int16_t CloseAfterWrite(int16_t handle, bool written);

