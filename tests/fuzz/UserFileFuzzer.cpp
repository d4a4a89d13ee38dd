// Arbitrary bytes as a user control file and as a distribution-disk file,
// through every reader: OpenUserFile, FindSerial, ReadFirstSerial, the
// distribution disk (KVUSERS.DAT or KVLANPAK.DAT on a mapped drive) and the
// status display on the headless machine. Each result is checked against
// what the bytes hold, and every position a reader leaves lies within them.
//
// Input: a flags byte (bit 0: the disk holds the pack file rather than the
// single-user file; bit 1: the drive letter in lower case; bits 2-7: which
// drive, and which record's serial number to look for as well), three
// serial numbers to look for, then the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "admin/DiskUsers.h"
#include "admin/StartupPaths.h"
#include "admin/StatusDisplay.h"
#include "platform/core/Memory.h"
#include "platform/files/DosPaths.h"
#include "platform/headless/Headless.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"
#include "userfile/UserFile.h"

namespace {

constexpr size_t ControlBytes = 1 + 3 * SerialBytes;

// What the bytes hold, read here without the readers.
struct FileFacts {
  std::string_view bytes;
  bool headValid = false;  // four bytes, the marker, a count up to 255
  uint16_t count = 0;
  size_t wholeRecords = 0;  // 20-byte records after the head, counted or not

  explicit FileFacts(std::string_view file) : bytes(file) {
    if (bytes.size() < UserFileHeaderBytes) return;
    count = uint16_t(uint8_t(bytes[2]) | uint8_t(bytes[3]) << 8);
    headValid = uint8_t(bytes[0]) == UserFileMarker[0] && uint8_t(bytes[1]) == UserFileMarker[1] &&
                count <= MaxRecordCount;
    wholeRecords = (bytes.size() - UserFileHeaderBytes) / UserRecordBytes;
  }
  const char* Record(size_t i) const { return bytes.data() + UserFileHeaderBytes + i * UserRecordBytes; }
  SerialNumber SerialOf(size_t i) const {
    SerialNumber serial;
    std::memcpy(serial.bytes, Record(i) + UserIdBytes, SerialBytes);
    return serial;
  }
};

struct Places {
  std::string userFile;  // a host path
  std::string diskDirectory;
};

const Places& ThePlaces() {
  static const Places places = [] {
    const std::string& base = fuzz_support::Scratch().Root();
    std::filesystem::create_directories(base + "/disk");
    ScratchDir::UnmapAllDrives();
    return Places{base + "/KVUSERS.DAT", base + "/disk"};
  }();
  return places;
}

int32_t Position(int16_t handle) {
  int32_t position = -1;
  FUZZ_CHECK(DosSeek(handle, 0, SeekCurrent, &position) == DosOk);
  return position;
}

void CheckOpen(const FileFacts& file, const std::string& path) {
  int16_t handle = 0;
  RecordCount = 0xFFFF;
  const int16_t result = OpenUserFile(path.c_str(), OpenRead, ShareDenyNone, &handle);
  FUZZ_CHECK(UserFileOpenError == DosOk);
  FUZZ_CHECK(result == (file.headValid ? 0 : 1));
  if (file.bytes.size() >= UserFileHeaderBytes) FUZZ_CHECK(RecordCount == file.count);
  if (result != 0) {
    FUZZ_CHECK(handle == -1);
    return;
  }
  FUZZ_CHECK(Position(handle) == int32_t(UserFileHeaderBytes));
  FUZZ_CHECK(DosClose(handle) == DosOk);
}

void CheckFind(const FileFacts& file, const std::string& path, const SerialNumber& serial) {
  std::optional<int16_t> expected;
  size_t after = 0;  // records the handle is left after
  if (!file.headValid) {
    expected = 1;
  } else {
    const size_t present = std::min<size_t>(file.wholeRecords, file.count);
    for (size_t i = 0; i < present && !expected; ++i) {
      if (SameSerial(file.SerialOf(i), serial)) {
        expected = -1;
        after = i + 1;
      }
    }
    if (!expected) {
      expected = present < file.count ? 1 : 0;
      after = file.count;
    }
  }
  int16_t handle = 0;
  const int16_t result = FindSerial(path.c_str(), serial, &handle);
  FUZZ_CHECK(result == *expected);
  if (result == 1) {
    FUZZ_CHECK(handle == -1);
    return;
  }
  const int32_t position = Position(handle);
  FUZZ_CHECK(position == int32_t(UserFileHeaderBytes + UserRecordBytes * after));
  FUZZ_CHECK(size_t(position) <= file.bytes.size());
  FUZZ_CHECK(DosClose(handle) == DosOk);
}

bool FirstSerialThere(const FileFacts& file) { return file.headValid && file.wholeRecords >= 1; }

void CheckFirstSerial(const FileFacts& file, const std::string& path) {
  SerialNumber serial{};
  const int16_t result = ReadFirstSerial(path.c_str(), &serial);
  FUZZ_CHECK(result == (FirstSerialThere(file) ? 0 : 1));
  if (result == 0) FUZZ_CHECK(SameSerial(serial, file.SerialOf(0)));
}

// Runs an operation that may show a message box, with a key to answer it
// after a tick (a message box drops the keys typed ahead).
template <typename Operation>
void RunWithKey(uint16_t key, Operation operation) {
  HeadlessScript({headless::Ticks(1), headless::Key(key)});
  try {
    operation();
  } catch (const HeadlessStuck& stuck) {
    std::fprintf(stderr, "%s\n", stuck.what());
    fuzz_support::Fail(__FILE__, __LINE__, "the program waited for more keys than the script holds");
  }
}

// The disk as Add and Delete read it: the first serial number, and the
// count of a pack file (1 for a single-user file).
void CheckDisk(const FileFacts& file, uint8_t flags) {
  const Places& places = ThePlaces();
  const bool pack = flags & 1;
  const std::string name = pack ? "KVLANPAK.DAT" : "KVUSERS.DAT";
  fuzz_support::WriteFile(places.diskDirectory + "/" + name, file.bytes);
  constexpr char Letters[] = "ABDEFGHIJKLMNOPQRSTUVWXYZ";  // not C:, the host paths' drive
  const char letter = Letters[(flags >> 2) % (sizeof Letters - 1)];
  fuzz_support::Scratch().MapDrive(letter, places.diskDirectory);

  StartMachine();
  DiskSerials disk{};
  int16_t result = -2;
  RunWithKey(keys::Enter, [&] { result = ReadDistributionDisk(flags & 2 ? letter - 'A' + 'a' : letter, &disk); });
  FUZZ_CHECK(result == (FirstSerialThere(file) ? 0 : 1));
  if (result == 0) {
    FUZZ_CHECK(SameSerial(disk.first, file.SerialOf(0)));
    FUZZ_CHECK(disk.count == (pack ? file.count : 1));
  }
  ScratchDir::UnmapDrive(letter);
  std::remove((places.diskDirectory + "/" + name).c_str());
}

// The status display lists every whole record whose serial number is not
// 0, counted or not, up to 255; it shows the total and the first page.
void CheckStatus(const FileFacts& file, const std::string& path) {
  StartMachine();
  UserFilePath = path;
  RunWithKey(keys::Esc, ShowStatus);
  if (!file.headValid) {
    FUZZ_CHECK(headless_screen::Text(2).find("Total Users") == std::string::npos);
    FUZZ_CHECK(!HeadlessBeeps().empty());  // the message's beep
    return;
  }
  std::vector<size_t> listed;
  for (size_t i = 0; i < file.wholeRecords && listed.size() < size_t(MaxStatusEntries); ++i)
    if (SerialValue(file.SerialOf(i)) != 0) listed.push_back(i);

  const std::string total = "Total Users: " + std::to_string(listed.size());
  const int centre = 39 - int(total.size()) / 2;
  FUZZ_CHECK(headless_screen::Text(2, centre, centre + int(total.size()) - 1) == total);
  for (size_t entry = 0; entry < listed.size() && entry < size_t(StatusPageEntries); ++entry) {
    const int row = 5 + int(entry) % StatusColumnEntries;
    const int left = entry < size_t(StatusColumnEntries) ? 2 : 43;
    char serial[16];
    std::snprintf(serial, sizeof serial, "%11ld", static_cast<long>(SerialValue(file.SerialOf(listed[entry]))));
    FUZZ_CHECK(headless_screen::Text(row, left, left + 10) == serial);
    const char* id = file.Record(listed[entry]);
    std::string shown(id, strnlen(id, UserIdBytes));
    if (shown.empty()) shown = "Inactive";
    shown.resize(std::max<size_t>(shown.size(), 15), ' ');
    FUZZ_CHECK(headless_screen::Text(row, left + 14, left + 13 + int(shown.size())) == shown);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < ControlBytes) return 0;
  const Places& places = ThePlaces();
  const uint8_t flags = data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + ControlBytes), size - ControlBytes);
  const FileFacts file(bytes);
  fuzz_support::WriteFile(places.userFile, bytes);

  CheckOpen(file, places.userFile);
  for (size_t i = 0; i < 3; ++i) {
    SerialNumber serial;
    std::memcpy(serial.bytes, data + 1 + i * SerialBytes, SerialBytes);
    CheckFind(file, places.userFile, serial);
  }
  if (file.wholeRecords > 0) CheckFind(file, places.userFile, file.SerialOf((flags >> 2) % file.wholeRecords));
  CheckFirstSerial(file, places.userFile);
  CheckDisk(file, flags);
  CheckStatus(file, places.userFile);
  return 0;
}
