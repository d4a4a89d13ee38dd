// unlock: frees a seat that a failed workstation left in use, as the
// administration program's Unlock does, for scripts: only while the seat is
// still in use and, if asked, still held by the same user ID.
#include "Station.h"

namespace {

// Why the record found must be left alone, or "" to unlock it.
std::string Refusal(const UserRecord& record, const Arguments& args) {
  if (RecordFree(record)) return "serial " + args[1] + " is not in use";
  if (RecordDeleted(record)) return "serial " + args[1] + " is deleted";
  if (const std::string* wanted = args.Value("--if-user"); wanted && !UserIdIs(record.userId, *wanted)) {
    return "serial " + args[1] + " is held by \"" + ShownUserId(record.userId) + "\", not by the user ID given";
  }
  return "";
}

}  // namespace

int RunUnlock(const Arguments& args) {
  SerialNumber serial;
  if (!ParseSerial(args[1], &serial)) return UsageError("unlock", "SERIAL must be a signed 32-bit decimal", args[1]);
  if (const std::string* wanted = args.Value("--if-user"); wanted && wanted->empty()) {
    return UsageError("unlock", "--if-user needs a user ID of 1 to 16 bytes", *wanted);
  }

  // Found again and checked under the same deny-write open that writes it, so
  // no workstation can claim or release the seat in between.
  int16_t handle = -1;
  const int16_t found = FindSerial(DosPathOf(args[0]).c_str(), serial, &handle);
  if (found == 1) return Fail("unlock", args[0] + ": " + SeatResultText(OpenFailure()));
  UserRecord record;
  const bool read = found == -1 && ReadFoundRecord(handle, &record) == 0;
  const std::string refusal =
      found == 0 ? SeatResultText(SeatResult::NotFound) : !read ? "cannot read the record" : Refusal(record, args);
  if (!refusal.empty()) {
    DosClose(handle);
    return Fail("unlock", args[0] + ": " + refusal + "; nothing was written");
  }

  return RewriteFoundUserId(handle, BlankUserId) == 0 ? ExitOk : Fail("unlock", "cannot write " + args[0]);
}
