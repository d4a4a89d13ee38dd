// Text from files and databases on its way to a terminal, a shell or a
// document: whole UTF-8 with no control character, or escaped.
#include "SafeText.h"

#include "Station.h"

bool PlainText(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    const size_t length = lead < 0x80 ? 1 : lead >> 5 == 0x6 ? 2 : lead >> 4 == 0xE ? 3 : lead >> 3 == 0x1E ? 4 : 0;
    if (length == 0 || i + length > bytes.size()) return false;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<uint8_t>(bytes[i + k]);
      if (next >> 6 != 0x2) return false;
      code = code << 6 | (next & 0x3F);
    }
    constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool control = code < 0x20 || (code >= 0x7F && code <= 0x9F);
    if (control || code < Smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string ShownPlain(std::string_view bytes) { return PlainText(bytes) ? std::string(bytes) : ShownText(bytes); }

std::string ShellQuoted(std::string_view bytes) {
  std::string quoted = "'";
  for (const char c : bytes) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}
