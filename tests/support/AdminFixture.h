// A fixture for running the administration program's operations on the
// headless machine against a real user control file in a temporary
// directory: the file built from a list of records, UserFilePath pointed at
// it, drives mapped to subdirectories, keys typed as a person types them, and
// the messages the operations show collected as text.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "userfile/UserFile.h"

namespace admin_fixture {

// BIOS-form keys (scan code high, character low).
constexpr uint16_t Enter = 0x1C0D;
constexpr uint16_t Esc = 0x011B;
constexpr uint16_t Backspace = 0x0E08;
constexpr uint16_t F1 = 0x3B00;
constexpr uint16_t Home = 0x4700;
constexpr uint16_t Up = 0x4800;
constexpr uint16_t PgUp = 0x4900;
constexpr uint16_t Left = 0x4B00;
constexpr uint16_t End = 0x4F00;
constexpr uint16_t Down = 0x5000;
constexpr uint16_t PgDn = 0x5100;
constexpr uint16_t AltDigit1 = 0x7800;  // Alt+1 ... Alt+9 are 0x7800 ... 0x8000, Alt+0 0x8100
constexpr uint16_t LetterA = 0x1E61;    // a
constexpr uint16_t LetterB = 0x3062;    // b
constexpr uint16_t CapitalA = 0x1E41;   // A
constexpr uint16_t Digit1 = 0x0231;     // 1
constexpr uint16_t Comma = 0x332C;      // ,

// Records as the file holds them.
UserRecord FreeRecord(int32_t serial);
UserRecord InUseRecord(int32_t serial, const std::string& userId);  // at most 16 bytes
UserRecord DeletedRecord();                                         // ID all 0xFF, serial 0
// n free records with serial numbers first, first + 1, ...
std::vector<UserRecord> FreeRecords(int32_t first, int n);

// The bytes of a user control file: the head (count = the number of
// records, unless given) and the records.
std::vector<uint8_t> UserFileBytes(const std::vector<UserRecord>& records, int count = -1);

std::vector<uint8_t> ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The characters of a screen row from column first to last, and the row
// without the blanks at its end.
std::string ScreenText(int row, int first = 0, int last = 79);
std::string TrimmedRow(int row, int first = 0, int last = 79);
uint8_t ScreenChar(int row, int col);
uint8_t ScreenAttr(int row, int col);  // the attribute byte

class AdminTest : public ::testing::Test {
 protected:
  // A fresh colour machine with the screen started, BlankUserId cleared and
  // UserFilePath at KVUSERS.DAT in a new temporary directory (not created).
  void SetUp() override;
  // Unmaps the drives and removes the directory.
  void TearDown() override;
  // A fresh machine (script, screen, beeps) and no messages; files and
  // UserFilePath stay.
  void RestartMachine();

  std::string UserFile() const { return directory + "/KVUSERS.DAT"; }
  void WriteUserFile(const std::vector<UserRecord>& records, int count = -1);
  std::vector<uint8_t> UserFileNow() const { return ReadBytes(UserFile()); }

  // Maps drive letter (KV_DRIVE_X) to a new subdirectory and returns it.
  std::string MapDrive(char letter);
  // A distribution file in a mapped drive's directory: a head with count
  // and records of consecutive serial numbers from first (count of them,
  // but at least one so that the first serial number is there).
  void WriteDiskFile(char letter, const char* fileName, int32_t first, uint16_t count);

  // Appends keys to the script, each after a tick of the clock, as typed by
  // hand: a message box that flushes the keys typed ahead keeps them.
  void Type(std::initializer_list<uint16_t> keys);
  // Appends: note the message shown now, then answer it with key.
  void AnswerMessage(uint16_t key = Enter);
  // Appends an action that runs when the program next looks for a key.
  void Then(std::function<void()> action);
  // Appends a wait in the machine's time for a definite state: condition is
  // checked each time the program looks for a key or the clock, for at most
  // maxTicks ticks of the clock; then next(met) appends the rest of the script.
  void WaitUntil(std::function<bool()> condition, uint32_t maxTicks, std::function<void(bool met)> next);

  std::string directory;
  std::vector<char> mappedDrives;
  // Row 24 (columns 0 to 59, trimmed) of every message answered so far,
  // prefixed by "(no ERROR) " when the mode word was missing.
  std::vector<std::string> messages;
};

}  // namespace admin_fixture
