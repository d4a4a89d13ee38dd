/*
 * Checks the calls that work on a record already found: they get only a handle, and its position
 * just after the record says which one is meant. A search or a read puts the handle there, then
 * one rewrite clears the ID or deletes the record and closes the handle. The last test covers the
 * exact write for data too long for a single DOS write.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "UserFileFixture.h"

namespace {

using FoundRecordTest = UserFileTest;

// Gives the clearing the same signature as DeleteFoundRecord, so that both fit one function
// pointer.
int16_t ClearId(int16_t handle) { return RewriteFoundUserId(handle, BlankUserId); }

// The middle record of three, found by its serial number, handle open after it.
int16_t FindMiddle(const std::string& path) {
  // EXPECT and not ASSERT, since a fatal assertion can only be used in a function that returns
  // void.
  int16_t handle = -1;
  EXPECT_EQ(FindSerial(path.c_str(), SerialFromValue(2), &handle), -1);
  return handle;
}

TEST_F(FoundRecordTest, RewritesOnlyTheRecordFoundWithOrWithoutReadingItFirst) {
  const std::vector<UserRecord> before = {InUseRecord(1, "ANN"), InUseRecord(2, "BOB"), InUseRecord(3, "CY")};
  // Clearing keeps the serial number and empties the ID; deleting replaces both. The neighbours
  // must come through unchanged each time, which shows a rewrite that lands one record off.
  const struct {
    const char* name;
    bool readFirst;
    int16_t (*rewrite)(int16_t handle);
    UserRecord middleAfter;
  } cases[] = {
      {"cleared", false, ClearId, FreeRecord(2)},
      {"read, cleared", true, ClearId, FreeRecord(2)},
      {"deleted", false, DeleteFoundRecord, DeletedRecord()},
      {"read, deleted", true, DeleteFoundRecord, DeletedRecord()},
  };
  for (const auto& c : cases) {
    Write(before);
    const int16_t handle = FindMiddle(path);
    if (c.readFirst) {
      UserRecord record;
      ASSERT_EQ(ReadFoundRecord(handle, &record), 0) << c.name;
      EXPECT_EQ(std::memcmp(&record, &before[1], sizeof record), 0) << c.name;
      // The middle record runs from 24 to 44. Reading it must bring the handle back to 44, or the
      // rewrite that follows would hit another record.
      EXPECT_EQ(Position(handle), 44) << c.name;
    }
    ASSERT_EQ(c.rewrite(handle), 0) << c.name;
    EXPECT_EQ(Bytes(), UserFileBytes({before[0], c.middleAfter, before[2]})) << c.name;
    // The rewrite closed the handle.
    EXPECT_NE(DosClose(handle), DosOk) << c.name;
  }
}

TEST_F(FoundRecordTest, AFailedWriteIsReported) {
  // Opened read-only, the handle takes the seek and the read but not the write.
  Write({FreeRecord(1), FreeRecord(2)});
  for (int16_t (*rewrite)(int16_t) : {DeleteFoundRecord, ClearId}) {
    int16_t handle = -1;
    ASSERT_EQ(OpenUserFile(path.c_str(), OpenRead, ShareDenyNone, &handle), 0);
    UserRecord records[2];
    uint16_t read = 0;
    // Reading both records stands in for the search: it leaves the handle after the second, where
    // a rewrite expects it.
    ASSERT_EQ(ReadUserRecords(handle, records, 2, &read), 0);
    EXPECT_EQ(rewrite(handle), 1);
  }
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1), FreeRecord(2)}));
}

TEST_F(FoundRecordTest, WriteExactlyWritesDataLongerThanOneDosWriteWhole) {
  // A DOS write takes a 16-bit length, at most 65535 bytes. These 131077 bytes therefore need
  // three writes, the last of 7 bytes.
  std::vector<uint8_t> bytes(2 * 0xFFFF + 7);
  // i * 7 alone would repeat every 256 bytes. The i / 251 term shifts the pattern, so byte 0 is 0
  // but byte 256 is 1, and a piece written in the wrong place shows.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  WriteBytes(path, {});
  int16_t handle = -1;
  ASSERT_EQ(DosOpen(path.c_str(), OpenWrite | ShareDenyAll, &handle), DosOk);
  EXPECT_EQ(WriteExactly(handle, bytes.data(), bytes.size()), 0);
  EXPECT_EQ(CloseAfterWrite(handle, true), 0);
  EXPECT_EQ(Bytes(), bytes);
}

}  // namespace
