/*
 * Checks the search for a record by serial number through its three results: -1 for found, 0 for
 * not found and 1 for failure. The first two hand back an open handle whose position is part of
 * the result, and which the caller must close; a failure closes the file and sets the handle to
 * -1. Positions follow from a 4-byte head and 20-byte records, so the search stands at 4 + 20 * n
 * after n records.
 */
#include <gtest/gtest.h>

#include "UserFileFixture.h"

namespace {

using FindSerialTest = UserFileTest;

int16_t Find(const std::string& path, int32_t serial, int16_t* handle) {
  return FindSerial(path.c_str(), SerialFromValue(serial), handle);
}

// The serial number -20 stands before 20, so a search that dropped the sign would stop at 44
// instead of 84.
TEST_F(FindSerialTest, FoundLeavesTheHandleJustAfterTheRecord) {
  Write({FreeRecord(10), InUseRecord(-20, "BOB"), FreeRecord(30), FreeRecord(20)});
  const struct {
    int32_t serial;
    int32_t position;
  } cases[] = {{10, 24}, {-20, 44}, {30, 64}, {20, 84}};
  for (const auto& c : cases) {
    int16_t handle = -1;
    ASSERT_EQ(Find(path, c.serial, &handle), -1) << c.serial;
    EXPECT_EQ(Position(handle), c.position) << c.serial;
    EXPECT_EQ(DosClose(handle), DosOk);
  }
}

TEST_F(FindSerialTest, NotFoundLeavesTheHandleAfterTheLastCountedRecord) {
  // A record beyond the count is never looked at.
  Write({FreeRecord(1), FreeRecord(2), FreeRecord(3)}, 2);
  // Serial number 3 is in the file but not counted. The search ends after two records, at 4 + 2 *
  // 20 = 44.
  int16_t handle = -1;
  ASSERT_EQ(Find(path, 3, &handle), 0);
  EXPECT_EQ(Position(handle), 44);
  DosClose(handle);

  // With a count of 0 the handle stays just after the head.
  Write({});
  ASSERT_EQ(Find(path, 3, &handle), 0);
  EXPECT_EQ(Position(handle), 4);
  DosClose(handle);
}

TEST_F(FindSerialTest, FirstOfTwoEqualSerialsWins) {
  Write({FreeRecord(5), InUseRecord(7, "A"), InUseRecord(7, "B")});
  int16_t handle = -1;
  ASSERT_EQ(Find(path, 7, &handle), -1);
  EXPECT_EQ(Position(handle), 44);
  DosClose(handle);
}

TEST_F(FindSerialTest, CountAboveTheRecordsPresent) {
  // Three counted, two present and half of a third.
  std::vector<uint8_t> bytes = UserFileBytes({FreeRecord(1), FreeRecord(2)}, 3);
  // 10 bytes are half a record, so the third read comes up short rather than finding nothing at
  // all.
  bytes.insert(bytes.end(), 10, 0);
  WriteBytes(path, bytes);

  // Record 2 is met before the missing one, so the wrong count does no harm to this search.
  int16_t handle = -1;
  ASSERT_EQ(Find(path, 2, &handle), -1);
  EXPECT_EQ(Position(handle), 44);
  DosClose(handle);

  // Serial number 99 takes the search into the half record. The 7 put in beforehand shows that the
  // failure itself sets the handle to -1.
  handle = 7;
  EXPECT_EQ(Find(path, 99, &handle), 1);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(Bytes(), bytes);
  int16_t again = -1;  // the failed search closed its handle
  // An open that denies everything to others would be refused if the search still held the file.
  ASSERT_EQ(DosOpen(path.c_str(), OpenReadWrite | ShareDenyAll, &again), DosOk);
  DosClose(again);
}

TEST_F(FindSerialTest, DeletedSerialIsNoLongerFound) {
  Write({FreeRecord(1), DeletedRecord()});
  int16_t handle = -1;
  EXPECT_EQ(Find(path, 0, &handle), -1);  // serial 0 is the deleted record's
  DosClose(handle);
  EXPECT_EQ(Find(path, 2, &handle), 0);
  DosClose(handle);
}

TEST_F(FindSerialTest, HoldsTheFileDenyingWriteUntilClosed) {
  Write({FreeRecord(1)});
  int16_t handle = -1;
  ASSERT_EQ(Find(path, 1, &handle), -1);
  int16_t other = -1;
  // Asks for write access, which the search's handle denies to others. The same open succeeds once
  // that handle is closed, so the hold was the cause.
  EXPECT_EQ(DosOpen(path.c_str(), OpenReadWrite | ShareDenyWrite, &other), DosAccessDenied);
  ASSERT_EQ(DosOpen(path.c_str(), OpenRead | ShareDenyNone, &other), DosOk);
  DosClose(other);
  DosClose(handle);
  ASSERT_EQ(DosOpen(path.c_str(), OpenReadWrite | ShareDenyWrite, &other), DosOk);
  DosClose(other);
}

TEST_F(FindSerialTest, FailsOnAMissingFileOrABadHead) {
  int16_t handle = 7;
  EXPECT_EQ(Find(dir + "/NONE.DAT", 1, &handle), 1);
  EXPECT_EQ(handle, -1);
  // The marker is good, but the count, low byte first, is 256, more than a file may have.
  WriteBytes(path, {0x01, 0x0A, 0x00, 0x01});
  EXPECT_EQ(Find(path, 1, &handle), 1);
  EXPECT_EQ(handle, -1);
}

}  // namespace
