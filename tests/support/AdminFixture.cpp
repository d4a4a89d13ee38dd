// The administration program's test fixture: real files, headless screen.
#include "support/AdminFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "admin/ProgramMain.h"
#include "admin/StartupPaths.h"
#include "platform/headless/Headless.h"
#include "support/FreshMachine.h"

namespace admin_fixture {

UserRecord FreeRecord(int32_t serial) {
  // The braces zero the whole record, and an ID of zeros is what makes it free.
  UserRecord record{};
  record.serial = SerialFromValue(serial);
  return record;
}

UserRecord InUseRecord(int32_t serial, const std::string& userId) {
  UserRecord record = FreeRecord(serial);
  // A shorter ID keeps the zeros behind it; one that fills the field has no terminator. Anything
  // longer is cut.
  std::memcpy(record.userId, userId.data(), std::min(userId.size(), sizeof record.userId));
  return record;
}

UserRecord DeletedRecord() {
  UserRecord record{};
  std::memset(record.userId, 0xFF, sizeof record.userId);
  return record;
}

std::vector<UserRecord> FreeRecords(int32_t first, int n) {
  std::vector<UserRecord> records;
  for (int i = 0; i < n; ++i) records.push_back(FreeRecord(first + i));
  return records;
}

std::vector<uint8_t> UserFileBytes(const std::vector<UserRecord>& records, int count) {
  // A count given by the caller may differ from the number of records, which allows files whose
  // head is wrong. It is stored low byte first: 300 becomes 0x2C 0x01.
  if (count < 0) count = int(records.size());
  std::vector<uint8_t> bytes = {UserFileMarker[0], UserFileMarker[1], uint8_t(count), uint8_t(count >> 8)};
  for (const UserRecord& record : records) {
    // The records go out as they lie in memory, so any change to the layout of UserRecord changes
    // the file too.
    const auto* raw = reinterpret_cast<const uint8_t*>(&record);
    bytes.insert(bytes.end(), raw, raw + sizeof record);
  }
  return bytes;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  // A file that can't be opened gives an empty vector, the same as an empty file.
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

int RunProgram() {
  char name[] = "KVUSERS.EXE";
  char* argv[] = {name, nullptr};
  // The program's exit arrives as HostExitException carrying the status. HeadlessStuck means the
  // script ended first and is recorded as a test failure.
  try {
    ProgramMain(1, argv);
  } catch (const HostExitException& end) {
    return end.code;
  } catch (const HeadlessStuck& stuck) {
    ADD_FAILURE() << stuck.what();
  }
  return -1;
}

void AdminTest::SetUp() {
  RestartMachine();
  // Set after RestartMachine, which puts back whatever path it found.
  UserFilePath = UserFile();
}

void AdminTest::RestartMachine() {
  // The user file stays where the test put it, as the start-up would find it.
  const std::string userFile = UserFilePath;
  StartMachine();
  UserFilePath = userFile;
  messages.clear();
}

void AdminTest::WriteUserFile(const std::vector<UserRecord>& records, int count) {
  WriteBytes(UserFile(), UserFileBytes(records, count));
}

void AdminTest::WriteDiskFile(char letter, const char* fileName, int32_t first, uint16_t count) {
  // With a count of 0 the head says 0 but one record still follows it, so first can be read from
  // the file.
  std::vector<UserRecord> records = FreeRecords(first, std::max<int>(count, 1));
  std::vector<uint8_t> bytes = UserFileBytes(records, count);
  // MapDrive has to come first for this letter: the write creates no directory and reports no
  // error.
  WriteBytes(directory + "/drive-" + letter + "/" + fileName, bytes);
}

void AdminTest::Type(std::initializer_list<uint16_t> keys) {
  for (uint16_t key : keys) HeadlessScript({headless::Ticks(1), headless::Key(key)});
}

void AdminTest::AnswerMessage(uint16_t key) {
  // Queued ahead of the key, so the text is read while the message is still on the screen.
  Then([this] {
    std::string text = headless_screen::TrimmedText(24, 0, 59);
    messages.push_back(headless_screen::Text(0, 75, 79) == "ERROR" ? text : "(no ERROR) " + text);
  });
  Type({key});
}

void AdminTest::Then(std::function<void()> action) { HeadlessScript({headless::Do(std::move(action))}); }

void AdminTest::WaitUntil(std::function<bool()> condition, uint32_t maxTicks, std::function<void(bool met)> next) {
  // Each failed check puts one tick and the next check at the end of the script. Anything queued
  // directly after WaitUntil would therefore run before the later checks, so what depends on the
  // result belongs in next. With maxTicks 2 there are at most three checks.
  Then([this, condition, maxTicks, next] {
    if (condition() || maxTicks == 0) {
      // The condition is evaluated again here, so it must not change anything.
      next(condition());
      return;
    }
    HeadlessScript({headless::Ticks(1)});
    WaitUntil(condition, maxTicks - 1, next);
  });
}

}  // namespace admin_fixture
