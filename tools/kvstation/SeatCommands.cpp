// claim, release and delete from the command line.
#include <cstdio>

#include "Station.h"

namespace {

int Report(const char* command, const std::string& file, SeatResult result) {
  return result == SeatResult::Done ? ExitOk : Fail(command, file + ": " + SeatResultText(result, file));
}

}  // namespace

int RunClaim(const Arguments& args) {
  uint8_t userId[UserIdBytes];
  if (!ParseUserId(args[1], userId)) {
    return UsageError("claim", "USERID must be 1 to 16 bytes and must not start with byte 0xFF", args[1]);
  }
  SerialNumber wanted;
  if (args.size() > 2 && !ParseSerial(args[2], &wanted)) {
    return UsageError("claim", "SERIAL must be a signed 32-bit decimal", args[2]);
  }
  SerialNumber taken;
  const SeatResult result = ClaimSeat(DosPathOf(args[0]), userId, args.size() > 2 ? &wanted : nullptr, &taken);
  if (result == SeatResult::Done) std::printf("%ld\n", static_cast<long>(SerialValue(taken)));
  if (result == SeatResult::NoSeat && args.size() > 2) return Fail("claim", args[0] + ": serial " + args[2] + " is not free");
  return Report("claim", args[0], result);
}

int RunRelease(const Arguments& args) {
  SerialNumber serial;
  if (!ParseSerial(args[1], &serial)) return UsageError("release", "SERIAL must be a signed 32-bit decimal", args[1]);
  return Report("release", args[0], ReleaseSeat(DosPathOf(args[0]), serial, nullptr));
}

int RunDelete(const Arguments& args) {
  SerialNumber serial;
  if (!ParseSerial(args[1], &serial)) return UsageError("delete", "SERIAL must be a signed 32-bit decimal", args[1]);
  return Report("delete", args[0], DeleteSeat(DosPathOf(args[0]), serial));
}
