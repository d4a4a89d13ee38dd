/*
 * Exercises adding and rewriting seats in two steps, through FindAndWrite: a search by serial
 * leaves a handle, and the write goes through it. Each test lays down a file with Write, makes the
 * call, then compares the bytes on disk with an expected image. A result of 0 means written and 1
 * means refused.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "UserFileFixture.h"

namespace {

using WriteFoundRecordTest = UserFileTest;

// The text is zero-padded to 16 bytes in one static buffer, so the next call overwrites an earlier
// result. Text may be at most 16 bytes long.
const uint8_t* Id(const char* text) {
  static uint8_t id[16];
  std::memset(id, 0, sizeof id);
  std::memcpy(id, text, std::strlen(text));
  return id;
}

TEST_F(WriteFoundRecordTest, AppendsToAnEmptyFile) {
  Write({});
  ASSERT_EQ(FindAndWrite(path, BlankUserId, SerialFromValue(1000)), 0);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1000)}));
}

TEST_F(WriteFoundRecordTest, RewritesAFoundRecordInPlace) {
  Write({FreeRecord(1), FreeRecord(2), FreeRecord(3)});
  ASSERT_EQ(FindAndWrite(path, Id("CAROL"), SerialFromValue(2)), 0);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1), InUseRecord(2, "CAROL"), FreeRecord(3)}));
}

// The stored count of 1 decides where an append goes, not the file's length: serial 9 replaces 2,
// the count becomes 2, and record 3 stays behind it.
TEST_F(WriteFoundRecordTest, AppendOverwritesRecordsBeyondTheCount) {
  Write({FreeRecord(1), FreeRecord(2), FreeRecord(3)}, 1);
  ASSERT_EQ(FindAndWrite(path, BlankUserId, SerialFromValue(9)), 0);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1), FreeRecord(9), FreeRecord(3)}, 2));
}

// The deleted slot does not match serial 2 and is not reused, so the new record goes fourth.
TEST_F(WriteFoundRecordTest, ReaddingADeletedSerialAppendsANewRecord) {
  Write({FreeRecord(1), DeletedRecord(), FreeRecord(3)});
  ASSERT_EQ(FindAndWrite(path, BlankUserId, SerialFromValue(2)), 0);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1), DeletedRecord(), FreeRecord(3), FreeRecord(2)}));
}

TEST_F(WriteFoundRecordTest, NegativeSerialIsStoredMostSignificantFirst) {
  Write({});
  ASSERT_EQ(FindAndWrite(path, BlankUserId, SerialFromValue(INT32_MIN)), 0);
  const std::vector<uint8_t> bytes = Bytes();
  // One record makes a 24-byte file, with the serial in its last four bytes.
  ASSERT_EQ(bytes.size(), 24u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.end()), (std::vector<uint8_t>{0x80, 0, 0, 0}));
}

TEST_F(WriteFoundRecordTest, The255thRecordIsTheLast) {
  Write(FreeRecords(1, 254));
  ASSERT_EQ(FindAndWrite(path, BlankUserId, SerialFromValue(255)), 0);
  const std::vector<uint8_t> full = Bytes();
  EXPECT_EQ(full, UserFileBytes(FreeRecords(1, 255)));

  // The 256th is refused before anything is written; the file stays readable.
  EXPECT_EQ(FindAndWrite(path, BlankUserId, SerialFromValue(256)), 1);
  EXPECT_EQ(Bytes(), full);
  int16_t handle = -1;
  ASSERT_EQ(OpenUserFile(path.c_str(), OpenRead, ShareDenyNone, &handle), 0);
  EXPECT_EQ(RecordCount, 255);
  DosClose(handle);

  // A full file still takes rewrites of the records it has.
  ASSERT_EQ(FindAndWrite(path, Id("DAN"), SerialFromValue(255)), 0);
  EXPECT_EQ(Bytes().size(), full.size());
}

// The count promises two records but only one is there, and serial 5 does not match it, so the
// search cannot finish.
TEST_F(WriteFoundRecordTest, FailedSearchWritesNothing) {
  std::vector<uint8_t> bytes = UserFileBytes({FreeRecord(1)}, 2);
  WriteBytes(path, bytes);
  EXPECT_EQ(FindAndWrite(path, BlankUserId, SerialFromValue(5)), 1);
  EXPECT_EQ(Bytes(), bytes);
  EXPECT_EQ(FindAndWrite(dir + "/NONE.DAT", BlankUserId, SerialFromValue(5)), 1);
}

TEST_F(WriteFoundRecordTest, RefusedWhileAnotherOpenDeniesWrite) {
  Write({FreeRecord(1)});
  int16_t holder = -1;
  ASSERT_EQ(DosOpen(path.c_str(), OpenRead | ShareDenyWrite, &holder), DosOk);
  EXPECT_EQ(FindAndWrite(path, BlankUserId, SerialFromValue(2)), 1);
  // The refused open is reported as access denied, not as a sharing violation.
  EXPECT_EQ(UserFileOpenError, DosAccessDenied);
  DosClose(holder);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1)}));
}

}  // namespace
