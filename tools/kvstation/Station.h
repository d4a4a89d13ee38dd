// kvstation's pieces: argument parsing, the seat operations a report writer
// performs, and the subcommands.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "userfile/FileImage.h"
#include "userfile/UserFile.h"

// A command's words once its options are taken out: the operands in order
// (args[0] is the first), and each option given with its value ("" for one
// that takes none).
struct Arguments {
  std::vector<std::string> operands;
  std::vector<std::pair<std::string, std::string>> options;

  const std::string& operator[](size_t i) const { return operands[i]; }
  size_t size() const { return operands.size(); }
  bool Has(std::string_view option) const;
  const std::string* Value(std::string_view option) const;  // nullptr when not given
};

// Splits words into args: "--name" and "--name=value" or "--name value" for
// the options of the list options ("--json --if-user=": a trailing "=" for
// one that takes a value) anywhere among the operands, "--" ending the
// options, and a minus sign before a digit starting a (negative) operand.
// "" or the usage error, which names the word it could not take.
std::string SplitArguments(const std::vector<std::string>& words, const char* options, Arguments* args);
// A word from the command line for an error line: quoted, with control
// bytes, quotes and backslashes as \xNN.
std::string ShownArgument(const std::string& word);

// Exit codes.
constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitUnchecked = 3;  // check: the file could not be read to be checked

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
// Why the last DOS file call on hostPath failed with code (DosOk for a
// write or commit that failed): the host's reason where it is known (disk
// full, read-only file system, permission denied, the file server cannot be
// reached, not a regular file), else DosErrorText.
std::string FailureText(uint16_t code, const std::string& hostPath);
// For `return UsageError(...)`: what must be true of the argument, and the argument.
int UsageError(const std::string& command, const std::string& what, const std::string& argument);
// Why no sharing mode can be kept for the file at hostPath, and on a
// GlusterFS client whose caches serve stale data the commands that mend it.
std::string SharingUnavailableText(const std::string& hostPath);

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
// What the result means; for Failed, why (hostPath is the file's).
std::string SeatResultText(SeatResult result, const std::string& hostPath);
// After OpenUserFile (or FindSerial) failed: Refused when another open's
// sharing mode refused the open, else Failed.
SeatResult OpenFailure();

// The file as the status listing reads it, at a host path, up to the most
// the format holds: "" when read, else what failed ("cannot open FILE:
// access denied ...").
std::string ReadFileImage(const std::string& hostPath, FileImage* image);

// A user ID's bytes up to the first NUL read as code page 437, in UTF-8;
// control bytes (0x01-0x1F, 0x7F) stay control characters.
std::string UserIdText(const uint8_t* id);
// 32 hexadecimal digits (either case) as the 16 bytes of a user ID; false
// for anything else.
bool ParseUserIdHex(const std::string& hex, uint8_t userId[16]);
// Adds the members "user_id" (UserIdText) and "user_id_hex" to an object.
class JsonWriter;
void AddUserId(JsonWriter& json, const uint8_t* id);

int RunInit(const Arguments& args);
int RunDisk(const Arguments& args);
int RunAdd(const Arguments& args);
int RunClaim(const Arguments& args);
int RunRelease(const Arguments& args);
int RunDelete(const Arguments& args);
int RunHold(const Arguments& args);
int RunSimulate(const Arguments& args);
int RunList(const Arguments& args);
int RunSummary(const Arguments& args);
int RunCheck(const Arguments& args);
int RunUnlock(const Arguments& args);
int RunWatch(const Arguments& args);
int RunReport(const Arguments& args);
int RunProbe(const Arguments& args);
