// Bytes of a file as plain ASCII text, for findings and listings.
#include <cstdio>
#include <cstring>

#include "userfile/FileImage.h"

// Turns raw bytes into printable text: 0x20 to 0x7E pass through, others become \xNN, as does a
// backslash unless backslashAsIs is set, so that an escape cannot be confused with literal text.
std::string ShownText(std::string_view bytes, bool backslashAsIs) {
  std::string shown;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F && (byte != '\\' || backslashAsIs)) {
      shown += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    }
  }
  return shown;
}

std::string ShownUserId(const uint8_t* id) {
  // strnlen stops at 16 because a full-length ID has no NUL.
  return ShownText({reinterpret_cast<const char*>(id), strnlen(reinterpret_cast<const char*>(id), UserIdBytes)});
}

std::string UserIdHex(const uint8_t* id) {
  std::string hex;
  for (uint16_t i = 0; i < UserIdBytes; ++i) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02x", id[i]);
    hex += digits;
  }
  return hex;
}
