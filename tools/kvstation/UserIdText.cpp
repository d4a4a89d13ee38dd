// A user ID is 16 bytes, not text: the ways kvstation shows one.
#include <cstdio>
#include <cstring>

#include "Json.h"
#include "Station.h"
#include "platform/core/Glyphs.h"

namespace {

// Every code page 437 character lies in the Basic Multilingual Plane.
void AppendUtf8(std::string& text, char32_t c) {
  if (c < 0x80) {
    text += static_cast<char>(c);
  } else if (c < 0x800) {
    text += static_cast<char>(0xC0 | c >> 6);
    text += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    text += static_cast<char>(0xE0 | c >> 12);
    text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t IdLength(const uint8_t* id) { return strnlen(reinterpret_cast<const char*>(id), UserIdBytes); }

}  // namespace

std::string UserIdText(const uint8_t* id) {
  std::string text;
  for (size_t i = 0; i < IdLength(id); ++i) {
    // The screen's pictures for the control bytes are a way of showing them,
    // not what the bytes mean: as text they stay the control characters.
    const bool control = id[i] < 0x20 || id[i] == 0x7F;
    AppendUtf8(text, control ? char32_t{id[i]} : Cp437Unicode[id[i]]);
  }
  return text;
}

bool ParseUserIdHex(const std::string& hex, uint8_t userId[16]) {
  if (hex.size() != 2u * UserIdBytes || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    return false;
  }
  for (uint16_t i = 0; i < UserIdBytes; ++i) {
    userId[i] = static_cast<uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
  }
  return true;
}

void AddUserId(JsonWriter& json, const uint8_t* id) {
  json.Key("user_id").String(UserIdText(id)).Key("user_id_hex").String(UserIdHex(id));
}
