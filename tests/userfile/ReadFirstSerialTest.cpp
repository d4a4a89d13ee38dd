/*
 * Checks ReadFirstSerial, which opens a user file, reads the serial number of its first record and
 * closes the file again, setting RecordCount on the way. The cases cover heads and lengths it must
 * refuse, a missing file, and a file that another open holds with deny-write.
 */
#include <gtest/gtest.h>

#include "UserFileFixture.h"

namespace {

using ReadFirstSerialTest = UserFileTest;

TEST_F(ReadFirstSerialTest, ReadsTheFirstRecordsSerialAndSetsTheCount) {
  // A negative serial shows that the value survives as signed.
  Write({InUseRecord(-7, "X"), FreeRecord(2), FreeRecord(3)});
  SerialNumber serial{};
  ASSERT_EQ(ReadFirstSerial(path.c_str(), &serial), 0);
  EXPECT_EQ(SerialValue(serial), -7);
  EXPECT_EQ(RecordCount, 3);
}

TEST_F(ReadFirstSerialTest, NeedsTheWholeFirstRecord) {
  const std::vector<uint8_t> one = UserFileBytes({FreeRecord(42)});
  // Four head bytes and one 20-byte record make 24; dropping the last byte cuts into the record
  // and leaves 23.
  std::vector<uint8_t> shortOne(one.begin(), one.end() - 1);
  std::vector<uint8_t> wrongMarker = one;
  wrongMarker[1] = 0x0B;
  // A pack that counts no records but carries the first serial number still reads.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    int16_t result;
  } cases[] = {
      {"24 bytes, count 0", UserFileBytes({FreeRecord(42)}, 0), 0},
      {"head only", UserFileBytes({}), 1},
      {"23 bytes", shortOne, 1},
      {"count 256", UserFileBytes({FreeRecord(42)}, 256), 1},
      {"wrong marker", wrongMarker, 1},
  };
  for (const auto& c : cases) {
    WriteBytes(path, c.bytes);
    SerialNumber serial{};
    EXPECT_EQ(ReadFirstSerial(path.c_str(), &serial), c.result) << c.what;
    // The serial is compared only after a success; a refused file promises nothing about it.
    if (c.result == 0) {
      EXPECT_EQ(SerialValue(serial), 42) << c.what;
    }
  }
  SerialNumber serial{};
  EXPECT_EQ(ReadFirstSerial((dir + "/NONE.DAT").c_str(), &serial), 1);
}

TEST_F(ReadFirstSerialTest, ReadsWhileAnotherOpenDeniesWrite) {
  Write({FreeRecord(5)});
  int16_t holder = -1;
  ASSERT_EQ(DosOpen(path.c_str(), OpenReadWrite | ShareDenyWrite, &holder), DosOk);
  SerialNumber serial{};
  // Passes because the read asks for no write access, which is all the holder denies.
  EXPECT_EQ(ReadFirstSerial(path.c_str(), &serial), 0);
  DosClose(holder);
  // The read closed its handle: nothing is left to deny this open.
  ASSERT_EQ(DosOpen(path.c_str(), OpenReadWrite | ShareDenyAll, &holder), DosOk);
  DosClose(holder);
}

}  // namespace
