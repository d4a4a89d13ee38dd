// Argument parsing and error lines shared by the subcommands.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Station.h"

// Returns the code it was given, so a subcommand can print its error and exit in one return
// statement.
int Fail(const std::string& command, const std::string& what, int code) {
  std::fprintf(stderr, "kvstation %s: %s\n", command.c_str(), what.c_str());
  return code;
}

// A colon in second place would read as a DOS drive letter. A host file named "a:users" becomes
// "./a:users", which moves the colon out of that place.
std::string DosPathOf(const std::string& hostPath) {
  return hostPath.size() >= 2 && hostPath[1] == ':' ? "./" + hostPath : hostPath;
}

namespace {

// Accepts an optional minus and then digits alone, within min and max inclusive. The value is left
// untouched on failure.
bool ParseDecimal(const std::string& text, long long min, long long max, long long* value) {
  const char* digits = text.c_str() + (text.starts_with('-') ? 1 : 0);
  // Rejects what strtoll would let through: leading spaces, a plus sign, trailing text as in
  // "12x", or no digits at all.
  if (*digits == 0 || std::strspn(digits, "0123456789") != std::strlen(digits)) return false;
  // strtoll does not clear errno on success, so an old ERANGE would otherwise refuse a good
  // number.
  errno = 0;
  const long long parsed = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE || parsed < min || parsed > max) return false;
  *value = parsed;
  return true;
}

}  // namespace

// The range check comes before the narrowing cast: 2147483647 passes and 2147483648 is refused.
bool ParseSerial(const std::string& text, SerialNumber* serial) {
  long long value = 0;
  if (!ParseDecimal(text, INT32_MIN, INT32_MAX, &value)) return false;
  *serial = SerialFromValue(static_cast<int32_t>(value));
  return true;
}

bool ParseCount(const std::string& text, uint32_t max, uint32_t* count) {
  long long value = 0;
  if (!ParseDecimal(text, 0, max, &value)) return false;
  *count = static_cast<uint32_t>(value);
  return true;
}

// Takes 1 to 16 bytes, not starting with 0xFF. Shorter IDs are zero-padded; one of 16 bytes has no
// terminator.
bool ParseUserId(const std::string& text, uint8_t userId[16]) {
  if (text.empty() || text.size() > UserIdBytes || static_cast<uint8_t>(text[0]) == 0xFF) return false;
  std::memset(userId, 0, UserIdBytes);
  std::memcpy(userId, text.data(), text.size());
  return true;
}

int UsageError(const std::string& command, const std::string& what, const std::string& argument) {
  return Fail(command, what + ", not " + ShownArgument(argument), ExitUsage);
}

std::string DosErrorText(uint16_t code) {
  struct Named {
    uint16_t code;
    const char* text;
  };
  static constexpr Named names[] = {
      {DosFileNotFound, "file not found"},     {DosPathNotFound, "path not found"},
      {DosTooManyOpen, "too many open files"}, {DosAccessDenied, "access denied"},
      {DosInvalidAccess, "invalid access"},    {DosInvalidDrive, "invalid drive"},
      {DosWriteProtect, "write protected"},    {DosNotReady, "drive not ready"},
      {DosGeneralFailure, "general failure"},  {DosSharingViolation, "sharing violation"},
      {DosDiskFull, "disk full"},              {DosFailOnInt24, "failed (critical error)"},
  };
  // An open refused over sharing says what refused it.
  if (code == DosAccessDenied && DosOpenRefusal() == DosSharingViolation) {
    return "access denied (refused by a sharing mode)";
  }
  if (code == DosAccessDenied && DosOpenRefusal() == DosSharingBufferExceeded) {
    return "access denied (" + SharingUnavailableText(DosOpenRefusedPath()) + ")";
  }
  for (const Named& name : names) {
    if (name.code == code) return name.text;
  }
  // A code without a name is shown as its number; the longest, "DOS error 65535", fits easily.
  char text[32];
  std::snprintf(text, sizeof text, "DOS error %u", code);
  return text;
}
