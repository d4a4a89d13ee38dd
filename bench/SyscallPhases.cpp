// The traced side of figure (b): the real operations on the headless machine
// against real files, and the plain way of each.
#include "SyscallPhases.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "BenchSupport.h"
#include "admin/DiskUsers.h"
#include "admin/StartupPaths.h"
#include "admin/StatusDisplay.h"
#include "admin/UnlockUser.h"
#include "menus/HeadlessScreen.h"

namespace bench {

namespace {

constexpr int32_t FirstSerial = 1001;
constexpr uint16_t BiosEnd = 0x4F00, BiosEnter = 0x1C0D, BiosEsc = 0x011B, BiosLetterA = 0x1E61;

void Mark(std::string_view kind, const std::string& name) {
  const std::string text = std::string(kind) + name;
  (void)!write(-1, text.data(), text.size());
}

void Phase(const std::string& name, const std::function<void()>& operation) {
  Mark(PhaseBegin, name);
  operation();
  Mark(PhaseEnd, name);
}

// The headless machine with the keys of one operation and nothing after:
// an operation that wants more keys stops the benchmark.
void StartMachine(std::vector<HeadlessEvent> keys) {
  headless_screen::StartMachine();
  HeadlessScript(std::move(keys));
}

void Require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(what);
}

// The first byte of record i's user ID as the file holds it now.
uint8_t UserIdStart(const std::string& path, int i) {
  std::ifstream file(path, std::ios::binary);
  file.seekg(UserFileHeaderBytes + UserRecordBytes * i);
  return uint8_t(file.get());
}

// The plain search: one read per record.
int16_t PlainFindSerial(const char* path, const SerialNumber& serial, int16_t* handle) {
  if (OpenUserFile(path, OpenReadWrite, ShareDenyWrite, handle) != 0) return 1;
  for (uint16_t i = 0; i < RecordCount; ++i) {
    UserRecord record;
    uint16_t transferred = 0;
    if (DosRead(*handle, &record, UserRecordBytes, &transferred) != DosOk || transferred != UserRecordBytes) {
      DosClose(*handle);
      *handle = -1;
      return 1;
    }
    if (SameSerial(record.serial, serial)) return -1;
  }
  return 0;
}

void PlainStatusRead(const char* path) {
  int16_t handle = -1;
  Require(OpenUserFile(path, OpenRead, ShareDenyNone, &handle) == 0, "plain status: open");
  UserRecord record;
  uint16_t transferred = 0;
  int records = 0;
  while (DosRead(handle, &record, UserRecordBytes, &transferred) == DosOk && transferred == UserRecordBytes) ++records;
  DosClose(handle);
  Require(records == MaxRecordCount, "plain status: records");
}

// The list of records in use, then the search and the cleared ID.
void PlainUnlock(const char* path, const SerialNumber& serial) {
  int16_t handle = -1;
  Require(OpenUserFile(path, OpenReadWrite, ShareDenyWrite, &handle) == 0, "plain unlock: open");
  int inUse = 0;
  for (uint16_t i = 0, count = RecordCount; i < count; ++i) {
    UserRecord record;
    uint16_t transferred = 0;
    Require(DosRead(handle, &record, UserRecordBytes, &transferred) == DosOk && transferred == UserRecordBytes,
            "plain unlock: read");
    inUse += RecordInUse(record);
  }
  DosClose(handle);
  Require(inUse == MaxRecordCount, "plain unlock: records in use");
  Require(PlainFindSerial(path, serial, &handle) == -1, "plain unlock: find");
  uint16_t transferred = 0;
  Require(SeekToFoundRecord(handle) == 0 && DosWrite(handle, BlankUserId, UserIdBytes, &transferred) == DosOk,
          "plain unlock: write");
  Require(DosClose(handle) == DosOk, "plain unlock: close");
}

// Each serial number of the disk: a search that must miss, then the append
// (which searches again), as the real Add does.
void PlainAdd(const char* path) {
  DiskSerials disk{};
  Require(ReadDistributionDisk('A', &disk) == 0 && disk.count == MaxRecordCount, "plain add: the disk");
  SerialNumber serial = disk.first;
  for (uint16_t i = 0; i < disk.count; ++i, IncrementSerial(&serial)) {
    int16_t handle = -1;
    Require(PlainFindSerial(path, serial, &handle) == 0, "plain add: search");
    DosClose(handle);
    Require(PlainFindSerial(path, serial, &handle) == 0, "plain add: append");
    const bool written = WriteRecordFields(handle, BlankUserId, serial) == 0 &&
                         WriteRecordCount(handle, uint16_t(RecordCount + 1)) == 0;
    Require(DosClose(handle) == DosOk && written, "plain add: write");
  }
}

}  // namespace

int RunPhases(const std::string& directory) {
  try {
    const std::string userFile = directory + "/KVUSERS.DAT";
    const std::string disk = directory + "/disk";
    std::filesystem::create_directories(disk);
    WriteUserFile(disk + "/KVLANPAK.DAT", Records(5001, MaxRecordCount, 0));
    setenv("KV_DRIVE_A", disk.c_str(), 1);
    UserFilePath = userFile;
    const char* path = userFile.c_str();
    const SerialNumber last = SerialFromValue(FirstSerial + MaxRecordCount - 1);

    WriteUserFile(userFile, Records(FirstSerial, MaxRecordCount, 40));
    Phase("findserial", [&] {
      int16_t handle = -1;
      Require(FindSerial(path, last, &handle) == -1, "FindSerial missed");
      DosClose(handle);
    });
    Phase("findserial-plain", [&] {
      int16_t handle = -1;
      Require(PlainFindSerial(path, last, &handle) == -1, "plain FindSerial missed");
      DosClose(handle);
    });

    // One pass of the display: no key at the first poll, so the file is
    // read and the page drawn; Esc at the next.
    StartMachine({headless::Ticks(1), headless::Key(BiosEsc)});
    Phase("status", [] { ShowStatus(); });
    Phase("status-plain", [&] { PlainStatusRead(path); });

    WriteUserFile(userFile, Records(FirstSerial, MaxRecordCount, MaxRecordCount));
    StartMachine({headless::Key(BiosEnd), headless::Key(BiosEnter)});  // the last serial number in use
    Phase("unlock", [] { UnlockUser(); });
    Require(UserIdStart(userFile, MaxRecordCount - 1) == 0, "Unlock did not clear the last user ID");
    WriteUserFile(userFile, Records(FirstSerial, MaxRecordCount, MaxRecordCount));
    Phase("unlock-plain", [&] { PlainUnlock(path, last); });
    Require(UserIdStart(userFile, MaxRecordCount - 1) == 0, "the plain Unlock did not clear the last user ID");

    WriteUserFile(userFile, {});
    StartMachine({headless::Key(BiosLetterA), headless::Key(BiosEnter)});
    Phase("add", [] { AddUsers(); });
    Require(std::filesystem::file_size(userFile) == UserFileHeaderBytes + UserRecordBytes * MaxRecordCount,
            "Add did not append the pack");
    WriteUserFile(userFile, {});
    Phase("add-plain", [&] { PlainAdd(path); });
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "bench: %s\n%s", failure.what(), HeadlessScreenText().c_str());
    return 1;
  } catch (const HostExitException& exit) {
    std::fprintf(stderr, "bench: the program ended with %d\n", exit.code);
    return 1;
  }
}

}  // namespace bench
