// The traced side of figure (b): the real operations on the headless machine
// against real files.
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
#include "support/FreshMachine.h"
#include "support/Keys.h"

namespace bench {

namespace {

constexpr int32_t FirstSerial = 1001;

void Mark(std::string_view kind, const std::string& name) {
  const std::string text = std::string(kind) + name;
  (void)!write(-1, text.data(), text.size());
}

void Phase(const std::string& name, const std::function<void()>& operation) {
  Mark(PhaseBegin, name);
  operation();
  Mark(PhaseEnd, name);
}

// The headless machine as start-up leaves it with the user file at
// userFile, and the keys of one operation and nothing after: an operation
// that wants more keys stops the benchmark.
void StartWithKeys(const std::string& userFile, std::vector<HeadlessEvent> script) {
  StartMachine();
  UserFilePath = userFile;
  HeadlessScript(std::move(script));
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

}  // namespace

int RunPhases(const std::string& directory) {
  try {
    const std::string userFile = directory + "/KVUSERS.DAT";
    const std::string disk = directory + "/disk";
    std::filesystem::create_directories(disk);
    WriteUserFile(disk + "/KVLANPAK.DAT", Records(5001, MaxRecordCount, 0));
    setenv("KV_DRIVE_A", disk.c_str(), 1);
    const char* path = userFile.c_str();
    const SerialNumber last = SerialFromValue(FirstSerial + MaxRecordCount - 1);

    WriteUserFile(userFile, Records(FirstSerial, MaxRecordCount, 40));
    Phase("exists", [&] { Require(HostFileExists(path), "the user file does not exist"); });
    Phase("findserial", [&] {
      int16_t handle = -1;
      Require(FindSerial(path, last, &handle) == -1, "FindSerial missed");
      DosClose(handle);
    });

    // One pass of the display: no key at the first poll, so the file is
    // read and the page drawn; Esc at the next.
    StartWithKeys(userFile, {headless::Ticks(1), headless::Key(keys::Esc)});
    Phase("status", [] { ShowStatus(); });

    WriteUserFile(userFile, Records(FirstSerial, MaxRecordCount, MaxRecordCount));
    StartWithKeys(userFile, {headless::Key(keys::End), headless::Key(keys::Enter)});  // the last serial number in use
    Phase("unlock", [] { UnlockUser(); });
    Require(UserIdStart(userFile, MaxRecordCount - 1) == 0, "Unlock did not clear the last user ID");

    WriteUserFile(userFile, {});
    StartWithKeys(userFile, {headless::Key(keys::Typed('a')), headless::Key(keys::Enter)});
    Phase("add", [] { AddUsers(); });
    Require(std::filesystem::file_size(userFile) == UserFileHeaderBytes + UserRecordBytes * MaxRecordCount,
            "Add did not append the pack");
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
