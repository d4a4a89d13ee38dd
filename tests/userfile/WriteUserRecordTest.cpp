/*
 * Checks WriteUserRecord, which takes a path, a user ID and a serial and does the search and the
 * write in a single call. Expected results are whole file images, so a stray change to a
 * neighbouring record or to the count also fails a test. Refusals must return 1 and leave the
 * file's bytes as they were.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "UserFileFixture.h"

namespace {

using WriteUserRecordTest = UserFileTest;

// Returns a shared static buffer, valid until the next call. Clearing it first keeps a shorter
// name from carrying the tail of a longer one.
const uint8_t* Id(const char* text) {
  static uint8_t id[16];
  std::memset(id, 0, sizeof id);
  std::memcpy(id, text, std::strlen(text));
  return id;
}

// A blank user ID makes the new record a free seat.
TEST_F(WriteUserRecordTest, AppendsToAnEmptyFile) {
  Write({});
  ASSERT_EQ(WriteUserRecord(path.c_str(), BlankUserId, SerialFromValue(1000)), 0);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1000)}));
}

// The match is the middle record, so the comparison shows that both neighbours and the count are
// untouched.
TEST_F(WriteUserRecordTest, RewritesAFoundRecordInPlace) {
  Write({FreeRecord(1), FreeRecord(2), FreeRecord(3)});
  ASSERT_EQ(WriteUserRecord(path.c_str(), Id("CAROL"), SerialFromValue(2)), 0);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1), InUseRecord(2, "CAROL"), FreeRecord(3)}));
}

// Only the first record counts here, so serial 9 is written second. The file is not cut short: the
// old third record remains, outside the new count of 2.
TEST_F(WriteUserRecordTest, AppendOverwritesRecordsBeyondTheCount) {
  Write({FreeRecord(1), FreeRecord(2), FreeRecord(3)}, 1);
  ASSERT_EQ(WriteUserRecord(path.c_str(), BlankUserId, SerialFromValue(9)), 0);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1), FreeRecord(9), FreeRecord(3)}, 2));
}

TEST_F(WriteUserRecordTest, ReaddingADeletedSerialAppendsANewRecord) {
  Write({FreeRecord(1), DeletedRecord(), FreeRecord(3)});
  ASSERT_EQ(WriteUserRecord(path.c_str(), BlankUserId, SerialFromValue(2)), 0);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1), DeletedRecord(), FreeRecord(3), FreeRecord(2)}));
}

// INT32_MIN is 0x80000000, so its bytes on disk are 80 00 00 00; the opposite order would put 80
// last.
TEST_F(WriteUserRecordTest, NegativeSerialIsStoredMostSignificantFirst) {
  Write({});
  ASSERT_EQ(WriteUserRecord(path.c_str(), BlankUserId, SerialFromValue(INT32_MIN)), 0);
  const std::vector<uint8_t> bytes = Bytes();
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.end()), (std::vector<uint8_t>{0x80, 0, 0, 0}));
}

TEST_F(WriteUserRecordTest, The255thRecordIsTheLast) {
  Write(FreeRecords(1, 254));
  ASSERT_EQ(WriteUserRecord(path.c_str(), BlankUserId, SerialFromValue(255)), 0);
  const std::vector<uint8_t> full = Bytes();
  EXPECT_EQ(full, UserFileBytes(FreeRecords(1, 255)));

  // The 256th is refused before anything is written; the file stays readable.
  EXPECT_EQ(WriteUserRecord(path.c_str(), BlankUserId, SerialFromValue(256)), 1);
  EXPECT_EQ(Bytes(), full);
  int16_t handle = -1;
  ASSERT_EQ(OpenUserFile(path.c_str(), OpenRead, ShareDenyNone, &handle), 0);
  EXPECT_EQ(RecordCount, 255);
  DosClose(handle);

  // A full file still takes rewrites of the records it has.
  ASSERT_EQ(WriteUserRecord(path.c_str(), Id("DAN"), SerialFromValue(255)), 0);
  // Giving serial 255 a user changes bytes but adds no record, so only the size is compared.
  EXPECT_EQ(Bytes().size(), full.size());
}

// Both a file shorter than its count and a missing file give 1.
TEST_F(WriteUserRecordTest, FailedSearchWritesNothing) {
  std::vector<uint8_t> bytes = UserFileBytes({FreeRecord(1)}, 2);
  WriteBytes(path, bytes);
  EXPECT_EQ(WriteUserRecord(path.c_str(), BlankUserId, SerialFromValue(5)), 1);
  EXPECT_EQ(Bytes(), bytes);
  EXPECT_EQ(WriteUserRecord((dir + "/NONE.DAT").c_str(), BlankUserId, SerialFromValue(5)), 1);
}

// The holder only reads, but its sharing mode keeps out the open for writing until it is closed.
TEST_F(WriteUserRecordTest, RefusedWhileAnotherOpenDeniesWrite) {
  Write({FreeRecord(1)});
  int16_t holder = -1;
  ASSERT_EQ(DosOpen(path.c_str(), OpenRead | ShareDenyWrite, &holder), DosOk);
  EXPECT_EQ(WriteUserRecord(path.c_str(), BlankUserId, SerialFromValue(2)), 1);
  EXPECT_EQ(UserFileOpenError, DosAccessDenied);
  DosClose(holder);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1)}));
}

}  // namespace
