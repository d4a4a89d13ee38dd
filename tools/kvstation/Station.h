// kvstation's pieces: argument parsing, the seat operations a report writer
// performs, and the subcommands.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "userfile/UserFile.h"

using Arguments = std::vector<std::string>;

// Exit codes.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

// Prints "kvstation <command>: <what>" as one line on standard error and
// returns code, for `return Fail(...)`.
int Fail(const std::string& command, const std::string& what, int code = ExitFailed);

// A host path as the DOS file layer must see it to take it as a host path:
// one that looks like a drive ("x:name") gains "./" in front.
std::string DosPathOf(const std::string& hostPath);

// Signed 32-bit decimal; false for anything else.
bool ParseSerial(const std::string& text, SerialNumber* serial);
// Unsigned decimal up to max; false for anything else.
bool ParseCount(const std::string& text, uint32_t max, uint32_t* count);
// 1 to 16 bytes, padded with NULs; false for an empty, longer or 0xFF-led one
// (0xFF would make the record read as deleted).
bool ParseUserId(const std::string& text, uint8_t userId[16]);
std::string DosErrorText(uint16_t code);

// The seat operations of a report writer on a workstation.
enum class SeatResult {
  Done,
  Refused,   // the open was refused by another open's sharing mode: try again later
  NoSeat,    // claim: no free record (or the one asked for is not free)
  NotFound,  // release, delete: no record carries the serial number
  Failed,    // invalid file, short records, a failed write
};

// Opens read/write deny-write, takes the first free record (or wanted's, if
// it is free), writes userId and stores the serial number taken.
SeatResult ClaimSeat(const std::string& dosPath, const uint8_t userId[16], const SerialNumber* wanted,
                     SerialNumber* taken);
// Clears the user ID of serial's record; with ownId, only if the record still
// holds ownId (otherwise NotFound: the seat is no longer ours).
SeatResult ReleaseSeat(const std::string& dosPath, const SerialNumber& serial, const uint8_t* ownId);
// Marks serial's record deleted as the administration program does.
SeatResult DeleteSeat(const std::string& dosPath, const SerialNumber& serial);
std::string SeatResultText(SeatResult result);

int RunInit(const Arguments& args);
int RunDisk(const Arguments& args);
int RunAdd(const Arguments& args);
int RunClaim(const Arguments& args);
int RunRelease(const Arguments& args);
int RunDelete(const Arguments& args);
int RunHold(const Arguments& args);
int RunSimulate(const Arguments& args);
int RunList(const Arguments& args);
