// unlock: frees a seat that a failed workstation left in use, as the
// administration program's Unlock does, for scripts: only while the seat is
// still in use and, if asked, still held by the same user ID.
#include <cstring>

#include "Station.h"

namespace {

// The holder the seat must still have: the text of its user ID as list
// --json gives it (user_id), or all 16 bytes (user_id_hex). Exact, so that
// one argument can never fit two different IDs.
struct Holder {
  const std::string* text = nullptr;
  bool byBytes = false;
  uint8_t bytes[UserIdBytes] = {};

  bool Matches(const uint8_t* id) const {
    if (byBytes) return std::memcmp(id, bytes, UserIdBytes) == 0;
    return !text || UserIdText(id) == *text;
  }
};

// Why the record found must be left alone, or "" to unlock it.
std::string Refusal(const UserRecord& record, const std::string& serial, const Holder& holder) {
  if (RecordFree(record)) return "serial " + serial + " is not in use";
  if (RecordDeleted(record)) return "serial " + serial + " is deleted";
  if (!holder.Matches(record.userId)) {
    return "serial " + serial + " is held by \"" + ShownUserId(record.userId) + "\" (" + UserIdHex(record.userId) +
           "), not by the user ID given";
  }
  return "";
}

}  // namespace

int RunUnlock(const Arguments& args) {
  SerialNumber serial;
  if (!ParseSerial(args[1], &serial)) return UsageError("unlock", "SERIAL must be a signed 32-bit decimal", args[1]);
  Holder holder;
  holder.text = args.Value("--if-user");
  if (holder.text && holder.text->empty()) return UsageError("unlock", "--if-user needs a user ID", *holder.text);
  if (const std::string* hex = args.Value("--if-user-hex")) {
    if (holder.text) return Fail("unlock", "give --if-user or --if-user-hex, not both", ExitUsage);
    if (!ParseUserIdHex(*hex, holder.bytes)) {
      return UsageError("unlock", "--if-user-hex needs the 32 hexadecimal digits of all 16 bytes", *hex);
    }
    holder.byBytes = true;
  }

  // Found again and checked under the same deny-write open that writes it, so
  // no workstation can claim or release the seat in between.
  int16_t handle = -1;
  const int16_t found = FindSerial(DosPathOf(args[0]).c_str(), serial, &handle);
  if (found == 1) return Fail("unlock", args[0] + ": " + SeatResultText(OpenFailure(), args[0]));
  UserRecord record;
  const bool read = found == -1 && ReadFoundRecord(handle, &record) == 0;
  const std::string refusal = found == 0 ? SeatResultText(SeatResult::NotFound, args[0])
                              : !read    ? "cannot read the record"
                                         : Refusal(record, args[1], holder);
  if (!refusal.empty()) {
    DosClose(handle);
    return Fail("unlock", args[0] + ": " + refusal + "; nothing was written");
  }

  if (RewriteFoundUserId(handle, BlankUserId) == 0) return ExitOk;
  return Fail("unlock", args[0] + ": " + SeatResultText(SeatResult::Failed, args[0]));
}
