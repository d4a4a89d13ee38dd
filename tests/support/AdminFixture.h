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

#include "support/HeadlessScreen.h"
#include "support/Keys.h"
#include "support/ScratchDir.h"
#include "userfile/UserFile.h"

namespace admin_fixture {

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

// Runs the program as started with no arguments until it ends (the script
// must end it); its exit status, or -1 with a failure when the script ran out.
int RunProgram();

class AdminTest : public ::testing::Test {
 protected:
  // A fresh colour machine with the screen started and UserFilePath at
  // KVUSERS.DAT in a new temporary directory (not created). The directory
  // and the drives mapped through it go with the test.
  void SetUp() override;
  // A fresh machine (script, screen, beeps) and no messages; files and
  // UserFilePath stay.
  void RestartMachine();

  std::string UserFile() const { return directory + "/KVUSERS.DAT"; }
  void WriteUserFile(const std::vector<UserRecord>& records, int count = -1);
  std::vector<uint8_t> UserFileNow() const { return ReadBytes(UserFile()); }

  // Maps drive letter to a new subdirectory drive-<letter> and returns it.
  std::string MapDrive(char letter) { return scratch.MapDrive(letter); }
  // A distribution file in a mapped drive's directory: a head with count
  // and records of consecutive serial numbers from first (count of them,
  // but at least one so that the first serial number is there).
  void WriteDiskFile(char letter, const char* fileName, int32_t first, uint16_t count);

  // Appends keys to the script, each after a tick of the clock, as typed by
  // hand: a message box that flushes the keys typed ahead keeps them.
  void Type(std::initializer_list<uint16_t> keys);
  // Appends: note the message shown now, then answer it with key.
  void AnswerMessage(uint16_t key = keys::Enter);
  // Appends an action that runs when the program next looks for a key.
  void Then(std::function<void()> action);
  // Appends a wait in the machine's time for a definite state: condition is
  // checked each time the program looks for a key or the clock, for at most
  // maxTicks ticks of the clock; then next(met) appends the rest of the script.
  void WaitUntil(std::function<bool()> condition, uint32_t maxTicks, std::function<void(bool met)> next);

  ScratchDir scratch{"kvadmin"};
  const std::string directory = scratch.Root();
  // Row 24 (columns 0 to 59, trimmed) of every message answered so far,
  // prefixed by "(no ERROR) " when the mode word was missing.
  std::vector<std::string> messages;
};

}  // namespace admin_fixture
