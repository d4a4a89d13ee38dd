/*
 * Checks the rules for serial numbers and record states without opening a file. A serial is four
 * bytes, most significant first, that IncrementSerial treats as a plain counter and SerialValue
 * reads as a signed 32-bit number. StateOfRecord sorts a record into one of three states, and the
 * RecordFree, RecordInUse and RecordDeleted tests must agree with it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "UserFileFixture.h"

namespace {

SerialNumber Bytes(uint8_t a, uint8_t b, uint8_t c, uint8_t d) { return SerialNumber{{a, b, c, d}}; }

TEST(IncrementSerial, CarriesUpwardAndWrapsToZero) {
  const struct {
    SerialNumber before, after;
  } cases[] = {
      {Bytes(0x00, 0x00, 0x00, 0x00), Bytes(0x00, 0x00, 0x00, 0x01)},
      {Bytes(0x00, 0x00, 0x00, 0xFF), Bytes(0x00, 0x00, 0x01, 0x00)},
      {Bytes(0x00, 0xFF, 0xFF, 0xFF), Bytes(0x01, 0x00, 0x00, 0x00)},
      {Bytes(0x7F, 0xFF, 0xFF, 0xFF), Bytes(0x80, 0x00, 0x00, 0x00)},
      {Bytes(0xFF, 0xFF, 0xFF, 0xFF), Bytes(0x00, 0x00, 0x00, 0x00)},
      {Bytes(0x12, 0x34, 0xFE, 0xFF), Bytes(0x12, 0x34, 0xFF, 0x00)},
  };
  // The carry runs only as far as it must: 12 34 FE FF becomes 12 34 FF 00, while 7F FF FF FF goes
  // on into the sign bit and 80 00 00 00 follows.
  for (const auto& c : cases) {
    SerialNumber serial = c.before;
    IncrementSerial(&serial);
    EXPECT_TRUE(SameSerial(serial, c.after)) << SerialValue(c.before);
  }
}

TEST(SerialValue, ReadsMostSignificantFirstAsSigned) {
  const struct {
    SerialNumber bytes;
    int32_t value;
  } cases[] = {
      {Bytes(0x00, 0x00, 0x03, 0xE8), 1000},
      {Bytes(0x80, 0x00, 0x00, 0x00), INT32_MIN},
      {Bytes(0x7F, 0xFF, 0xFF, 0xFF), INT32_MAX},
      {Bytes(0xFF, 0xFF, 0xFF, 0xFF), -1},
      {Bytes(0xFF, 0xFF, 0xFF, 0xFB), -5},
      {Bytes(0x00, 0x00, 0x00, 0x00), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SerialValue(c.bytes), c.value);
    // The way back must give the same bytes, so FB in the last byte and -5 stand for each other in
    // both directions.
    EXPECT_TRUE(SameSerial(SerialFromValue(c.value), c.bytes)) << c.value;
  }
  EXPECT_EQ(std::to_string(long{SerialValue(Bytes(0x80, 0, 0, 0))}), "-2147483648");
}

TEST(RecordStates, DecidedByFirstIdByteAndSerial) {
  const struct {
    UserRecord record;
    RecordState state;
  } cases[] = {
      {FreeRecord(7), RecordState::Free},
      {InUseRecord(7, "ALICE"), RecordState::InUse},
      {InUseRecord(7, "\x01"), RecordState::InUse},
      {DeletedRecord(), RecordState::Deleted},
      {InUseRecord(0, "ALICE"), RecordState::Deleted},  // serial 0 counts as deleted whatever the ID
      {InUseRecord(7, "\xFF"), RecordState::Deleted},   // an 0xFF ID is never offered for unlocking
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StateOfRecord(c.record), c.state) << SerialValue(c.record.serial);
    // Exactly one of the three tests may hold for a record.
    EXPECT_EQ(RecordFree(c.record), c.state == RecordState::Free);
    EXPECT_EQ(RecordInUse(c.record), c.state == RecordState::InUse);
    EXPECT_EQ(RecordDeleted(c.record), c.state == RecordState::Deleted);
  }
}

}  // namespace
