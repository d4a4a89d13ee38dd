// Serial numbers: four bytes, most significant first, shown as signed 32-bit.
#include "userfile/UserFile.h"

#include <cstring>

void IncrementSerial(SerialNumber* serial) {
  for (int i = 3; i >= 0; --i) {
    if (++serial->bytes[i] != 0) return;  // no carry into the next byte up
  }
}

int32_t SerialValue(const SerialNumber& serial) {
  uint32_t value = 0;
  for (uint8_t byte : serial.bytes) value = value << 8 | byte;
  return static_cast<int32_t>(value);
}

SerialNumber SerialFromValue(int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  SerialNumber serial;
  for (int i = 3; i >= 0; --i, bits >>= 8) serial.bytes[i] = static_cast<uint8_t>(bits);
  return serial;
}

bool SameSerial(const SerialNumber& a, const SerialNumber& b) {
  return std::memcmp(a.bytes, b.bytes, SerialBytes) == 0;
}
