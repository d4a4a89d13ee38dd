/*
 * Checks how OpenUserFile judges the four-byte head and what it leaves behind: the handle, the
 * file position, the shared RecordCount and, on failure, UserFileOpenError. Each case puts a file
 * in the fixture's directory and opens it through the function. After a success the test owns the
 * handle and closes it with DosClose; after a failure it expects -1 instead.
 */
#include <gtest/gtest.h>

#include "UserFileFixture.h"

namespace {

using OpenUserFileTest = UserFileTest;

TEST_F(OpenUserFileTest, ValidHeadLeavesTheHandleAtTheFirstRecord) {
  for (int count : {0, 1, 255}) {
    Write(FreeRecords(100, count));
    int16_t handle = -1;
    ASSERT_EQ(OpenUserFile(path.c_str(), OpenRead, ShareDenyNone, &handle), 0) << count;
    EXPECT_EQ(RecordCount, count);
    EXPECT_EQ(Position(handle), 4);
    EXPECT_EQ(DosClose(handle), DosOk);
  }
}

TEST_F(OpenUserFileTest, RefusesBadHeadsAndClosesTheHandle) {
  // The count follows the two marker bytes, low byte first: 0x00, 0x01 reads as 256, one above the
  // limit of 255.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"count 256", {0x01, 0x0A, 0x00, 0x01}},
      {"count 65535", {0x01, 0x0A, 0xFF, 0xFF}},
      {"first marker byte", {0x02, 0x0A, 0x00, 0x00}},
      {"second marker byte", {0x01, 0x0D, 0x00, 0x00}},
      {"markers swapped", {0x0A, 0x01, 0x00, 0x00}},
      {"empty file", {}},
      {"marker only", {0x01, 0x0A}},
      {"three bytes", {0x01, 0x0A, 0x00}},
  };
  for (const auto& c : cases) {
    WriteBytes(path, c.bytes);
    // Any value but -1 serves here, so that the -1 expected below must come from the failing open.
    int16_t handle = 7;
    EXPECT_EQ(OpenUserFile(path.c_str(), OpenReadWrite, ShareDenyAll, &handle), 1) << c.what;
    EXPECT_EQ(handle, -1) << c.what;
    // A handle left open would deny this one.
    int16_t again = -1;
    ASSERT_EQ(DosOpen(path.c_str(), OpenReadWrite | ShareDenyAll, &again), DosOk) << c.what;
    DosClose(again);
  }
}

TEST_F(OpenUserFileTest, MissingFileFailsWithTheDosError) {
  int16_t handle = 7;
  EXPECT_EQ(OpenUserFile((dir + "/NONE.DAT").c_str(), OpenRead, ShareDenyNone, &handle), 1);
  EXPECT_EQ(handle, -1);
  EXPECT_EQ(UserFileOpenError, DosFileNotFound);
}

TEST_F(OpenUserFileTest, RecordCountIsTheLastOpenedFilesCount) {
  Write(FreeRecords(1, 3));
  const std::string other = dir + "/KVLANPAK.DAT";
  WriteBytes(other, UserFileBytes(FreeRecords(50, 9)));
  int16_t handle = -1;
  ASSERT_EQ(OpenUserFile(path.c_str(), OpenRead, ShareDenyNone, &handle), 0);
  DosClose(handle);
  ASSERT_EQ(OpenUserFile(other.c_str(), OpenRead, ShareDenyNone, &handle), 0);
  DosClose(handle);
  // The second open replaced the 3 of the first.
  EXPECT_EQ(RecordCount, 9);
}

}  // namespace
