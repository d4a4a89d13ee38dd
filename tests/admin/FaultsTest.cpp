// The whole program, from its entry point on the headless machine, against
// real faults of its files: a read-only file or medium, a user control file
// removed, cut short or replaced between operations, a file that cannot
// grow, drives that are not ready, and locking that cannot be relied on.
// Every fault gives its message and the program goes on: the next operation
// works and Exit still ends it, and no fault makes the file unreadable.
// Faults that cannot be undone within a process run in a forked child.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "admin/ProgramMain.h"
#include "platform/headless/Headless.h"
#include "platform/core/ProgramPath.h"
#include "support/AdminFixture.h"
#include "support/ChildProcess.h"
#include "support/FaultyDisk.h"
#include "support/HostFaults.h"
#include "support/Watchdog.h"

using namespace admin_fixture;
using namespace headless_screen;
using namespace keys;
using child_process::ChildOutcome;
using child_process::RunInChild;

namespace {

// Menu letters (BIOS form).
constexpr uint16_t MenuAdd = Typed('a'), MenuDelete = Typed('d'), MenuUnlock = Typed('u'), MenuStatus = Typed('s'),
                   MenuExit = Typed('e');
constexpr uint16_t LowerEAcute = 0x0082;  // é, a letter of code page 437 that names no drive

// Up to three passes of the status display; the file is re-read within them.
constexpr uint32_t RereadDeadlineTicks = 120;

const char* const CannotFind = "Cannot find serial number in user file";
const char* const CannotWrite = "Cannot write user file";

// A fault made in a forked child, given the temporary directory and the
// user file: "" once made, else why it cannot be made here.
using Fault = std::function<std::string(const std::string& directory, const std::string& file)>;

class FaultsTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    Restart();
    MapDrive('A');
  }
  // A fresh machine that reports the program in the temporary directory, so
  // that the user file is the one beside it.
  void Restart() {
    RestartMachine();
    HostReportProgramPath(directory + "/KVUSERS.EXE");
  }
  void TearDown() override {
    HostReportProgramPath("");
    AdminTest::TearDown();
  }

  std::string CannotRead() const { return "Cannot read user file " + UserFile(); }
  std::string DoesNotExist() const { return "User file does not exist: " + UserFile(); }

  // Script steps at the menu. Add and Delete take drive a unless told.
  void Add(int messageCount, uint16_t drive = Typed('a')) { Operation({MenuAdd, drive, Enter}, messageCount); }
  void Delete(int messageCount, uint16_t drive = Typed('a')) { Operation({MenuDelete, drive, Enter}, messageCount); }
  void Operation(std::initializer_list<uint16_t> keys, int messageCount) {
    Type(keys);
    for (int i = 0; i < messageCount; ++i) AnswerMessage();
  }
  // Unlock of the first serial number in use; refused: only a message.
  void Unlock(bool refused) {
    Type({MenuUnlock});
    if (refused)
      AnswerMessage();
    else
      Type({Enter});
  }
  // The status display's first page, rows 5 on (trimmed, up to the first
  // blank row), as shown after the first reading; then Esc.
  void Status(std::vector<std::string>* rows) {
    Type({MenuStatus});
    HeadlessScript({headless::Ticks(1)});
    Then([rows] {
      rows->clear();
      for (int row = 5; row <= 22 && !TrimmedText(row).empty(); ++row) rows->push_back(TrimmedText(row));
    });
    Type({Esc});
  }
  // The display polls the keyboard before its first reading: the message
  // is there only once a tick has passed.
  void StatusRefused() {
    Type({MenuStatus});
    HeadlessScript({headless::Ticks(1)});
    AnswerMessage();
  }
  // The main screen with the menu is back; then Exit.
  void ExitFromTheMainScreen() {
    Then([] {
      EXPECT_EQ(TrimmedText(5).find("K&V User Management Program"), 26u) << HeadlessScreenText();
      EXPECT_EQ(Text(1, 2, 4), "Add");
      EXPECT_EQ(TrimmedText(24), "");
    });
    Type({MenuExit});
  }

  void FourOperationsUnder(const char* name, const Fault& fault, bool refused);
};

// Status rows: serial number right-aligned in 11 columns from column 2, the ID at 16.
std::string StatusRow(int32_t serial, const std::string& shown) {
  char row[64];
  std::snprintf(row, sizeof row, "  %11ld   %s", static_cast<long>(serial), shown.c_str());
  return row;
}

// Add, Delete, Unlock and Status in turn under a fault, on {5 erin, 6 free}
// with a pack of 6 and 7 on drive A. Refused: Add, Delete and Unlock give
// their messages and change nothing, and the listing still reads the file.
// Else all four work.
void FaultsTest::FourOperationsUnder(const char* name, const Fault& fault, bool refused) {
  SCOPED_TRACE(name);
  Restart();
  chmod(directory.c_str(), 0700);
  WriteUserFile({InUseRecord(5, "erin"), FreeRecord(6)});
  chmod(UserFile().c_str(), 0644);
  WriteDiskFile('A', "KVLANPAK.DAT", 6, 2);
  const std::vector<uint8_t> before = UserFileNow();
  const ChildOutcome outcome = RunInChild([&] {
    if (std::string why = fault(directory, UserFile()); !why.empty()) return why;
    std::vector<std::string> status;
    Add(1);
    Delete(refused ? 2 : 0);
    Unlock(refused);
    Status(&status);
    ExitFromTheMainScreen();
    EXPECT_EQ(RunProgram(), 0);
    if (refused) {
      EXPECT_EQ(messages, (std::vector<std::string>{CannotRead(), CannotFind, CannotFind, CannotRead()}));
      EXPECT_EQ(status, (std::vector<std::string>{StatusRow(5, "erin"), StatusRow(6, "Inactive")}));
    } else {
      EXPECT_EQ(messages, std::vector<std::string>{"User already exists"});
      EXPECT_EQ(status, std::vector<std::string>{StatusRow(5, "Inactive")});
    }
    return std::string();
  });
  chmod(directory.c_str(), 0700);
  if (!outcome.skipReason.empty()) {
    std::printf("note: the case \"%s\" cannot run here: %s\n", name, outcome.skipReason.c_str());
    return;
  }
  EXPECT_TRUE(outcome.passed) << outcome.trouble;
  EXPECT_EQ(UserFileNow(), refused ? before : UserFileBytes({FreeRecord(5), DeletedRecord(), DeletedRecord()}));
}

// A file that cannot be opened for writing: the listing opens it read-only,
// deciding its sharing without a writable descriptor for the gate. A
// directory whose own permission bits forbid writing changes nothing: the
// program never creates a file.
TEST_F(FaultsTest, ReadOnlyFileOrMedium) {
  FourOperationsUnder(
      "read-only file",
      [](const std::string&, const std::string& file) {
        chmod(file.c_str(), 0444);
        return host_faults::ObeyPermissionBits();
      },
      true);
  FourOperationsUnder(
      "read-only medium",
      [](const std::string& dir, const std::string&) {
        std::string why = host_faults::EnterPrivateMountNamespace();
        return why.empty() ? host_faults::MountReadOnly(dir) : why;
      },
      true);
  FourOperationsUnder(
      "directory without write permission",
      [](const std::string& dir, const std::string&) {
        chmod(dir.c_str(), 0555);
        return host_faults::ObeyPermissionBits();
      },
      false);
}

// Removed, or replaced by something that is not a file, between two
// operations: every operation that needs the file says so and nothing is
// opened (a FIFO would block an open); once the file is back, it works.
TEST_F(FaultsTest, UserFileGoneOrNotARegularFile) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> replace;
  };
  const Case cases[] = {
      {"removed", [](const std::string& path) { std::filesystem::remove(path); }},
      {"a directory",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_directory(path);
       }},
      {"a FIFO",
       [](const std::string& path) {
         std::filesystem::remove(path);
         mkfifo(path.c_str(), 0644);
       }},
      {"a link to a device",
       [](const std::string& path) {
         std::filesystem::remove(path);
         std::filesystem::create_symlink("/dev/zero", path);
       }},
  };
  const std::vector<UserRecord> records = {InUseRecord(5, "erin")};
  Watchdog deadline(std::chrono::seconds(30), "operations on a FIFO and a device");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WriteUserFile(records);
    std::vector<std::string> before, after;
    Status(&before);
    Then([&] { c.replace(UserFile()); });
    Operation({MenuAdd}, 1);
    Operation({MenuDelete}, 1);
    Operation({MenuUnlock}, 1);
    Operation({MenuStatus}, 1);
    Then([&] {
      std::filesystem::remove(UserFile());
      WriteUserFile(records);
    });
    Unlock(false);
    Status(&after);
    ExitFromTheMainScreen();
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(messages, std::vector<std::string>(4, DoesNotExist()));
    EXPECT_EQ(before, std::vector<std::string>{StatusRow(5, "erin")});
    EXPECT_EQ(after, std::vector<std::string>{StatusRow(5, "Inactive")});
  }
}

// Taken away while an operation has it closed: between the Unlock list and
// the unlock, and between two readings of the status display, which ends
// with its message and leaves the main screen to the menu.
TEST_F(FaultsTest, UserFileRemovedWhileAnOperationHasItClosed) {
  WriteUserFile({InUseRecord(5, "erin")});
  Type({MenuUnlock});
  Then([&] { std::filesystem::remove(UserFile()); });
  Type({Enter});
  AnswerMessage();
  Then([&] { WriteUserFile({InUseRecord(5, "erin")}); });
  Type({MenuStatus});
  HeadlessScript({headless::Ticks(1)});
  std::string listed;
  Then([&] {
    listed = TrimmedText(5);
    std::filesystem::remove(UserFile());
  });
  WaitUntil([] { return TrimmedText(24).starts_with("Cannot read user file"); }, RereadDeadlineTicks,
            [&](bool) {
              AnswerMessage();
              ExitFromTheMainScreen();
            });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(listed, StatusRow(5, "erin"));
  EXPECT_EQ(messages, (std::vector<std::string>{"Cannot unlock user", CannotRead()}));
  EXPECT_FALSE(std::filesystem::exists(UserFile())) << "nothing creates the file";
}

// Cut short between two operations: a head that cannot be read refuses
// everything; a file shorter than its count refuses the searches and the
// Unlock list, while the status listing shows the whole records there are.
// Nothing is written to a file cut short.
TEST_F(FaultsTest, UserFileCutShortBetweenOperations) {
  struct Case {
    const char* name;
    size_t keptBytes;
    bool statusRefused;
    std::vector<std::string> statusRows;
  };
  const Case cases[] = {
      {"to nothing", 0, true, {}},
      {"to two bytes", 2, true, {}},
      {"to its head", 4, false, {}},
      {"in the middle of a record", 4 + 20 + 7, false, {StatusRow(5, "erin")}},
      {"after a whole record", 4 + 20 * 2, false, {StatusRow(5, "erin"), StatusRow(6, "Inactive")}},
  };
  WriteDiskFile('A', "KVLANPAK.DAT", 8, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WriteUserFile({InUseRecord(5, "erin"), FreeRecord(6), InUseRecord(7, "fay")});
    std::vector<uint8_t> cut = UserFileNow();
    cut.resize(c.keptBytes);
    std::vector<std::string> before, status;
    Status(&before);
    Then([&] { std::filesystem::resize_file(UserFile(), c.keptBytes); });
    Add(1);
    Delete(2);
    Unlock(true);
    if (c.statusRefused)
      StatusRefused();
    else
      Status(&status);
    ExitFromTheMainScreen();
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(before.size(), 3u);
    std::vector<std::string> expected = {CannotRead(), CannotFind, CannotFind, CannotRead()};
    if (c.statusRefused) expected.push_back(CannotRead());
    EXPECT_EQ(messages, expected);
    EXPECT_EQ(status, c.statusRows);
    EXPECT_EQ(UserFileNow(), cut);
  }
}

// Replaced by another file between two operations, or while the status
// display runs: the next opening finds the new file; one with a head that
// is not valid is refused like any unreadable file and left as it is.
TEST_F(FaultsTest, UserFileReplacedBetweenOperations) {
  const std::string replacement = directory + "/NEW.DAT";
  auto replaceWith = [&](const std::vector<uint8_t>& bytes) {
    WriteBytes(replacement, bytes);
    std::filesystem::rename(replacement, UserFile());
  };
  WriteUserFile({InUseRecord(5, "erin")});
  WriteDiskFile('A', "KVUSERS.DAT", 9, 1);
  Type({MenuStatus});
  HeadlessScript({headless::Ticks(1)});
  std::string first;
  Then([&] {
    first = TrimmedText(5);
    replaceWith(UserFileBytes({InUseRecord(9, "gus"), InUseRecord(10, "hana")}));
  });
  bool sawReplacement = false;
  WaitUntil([] { return TrimmedText(6) == StatusRow(10, "hana"); }, RereadDeadlineTicks,
            [&](bool met) {
              sawReplacement = met;
              Type({Esc});
              Unlock(false);                                         // 9, the first in use in the new file
              Add(1);                                                // 9 is there already
              Then([&] { replaceWith({0x01, 0x0A, 0x00, 0x01}); });  // count 256
              Add(1);
              Delete(1);
              Unlock(true);
              StatusRefused();
              ExitFromTheMainScreen();
            });
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(first, StatusRow(5, "erin"));
  EXPECT_TRUE(sawReplacement);
  EXPECT_EQ(messages,
            (std::vector<std::string>{"User already exists", CannotRead(), CannotFind, CannotRead(), CannotRead()}));
  EXPECT_EQ(UserFileNow(), (std::vector<uint8_t>{0x01, 0x0A, 0x00, 0x01}));
}

// A file that cannot grow (the file-size limit: the write past it falls
// short, the next fails with EFBIG): Add says it cannot write and stops,
// keeping the seats it added before; the seat that failed leaves nothing,
// not even the part of a record that a short write made. Unlock and Delete
// write in place and still work.
TEST_F(FaultsTest, UserFileThatCannotGrow) {
  struct Case {
    const char* name;
    off_t room;  // bytes the file may still grow by
    std::vector<std::string> messages;
    std::vector<std::string> status;  // after Unlock and Delete
  };
  const Case cases[] = {
      {"no room", 0, {CannotWrite}, {StatusRow(5, "Inactive")}},
      {"room for part of a record", 7, {CannotWrite}, {StatusRow(5, "Inactive")}},
      {"room for a record and a part",
       27,
       {CannotWrite, "User already exists"},
       {StatusRow(5, "Inactive"), StatusRow(10, "Inactive")}},
  };
  MapDrive('B');
  WriteDiskFile('A', "KVLANPAK.DAT", 10, 3);
  WriteDiskFile('B', "KVUSERS.DAT", 6, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    WriteUserFile({InUseRecord(5, "erin"), FreeRecord(6)});
    const std::vector<uint8_t> before = UserFileNow();
    const std::vector<uint8_t> afterAdd =
        c.room < 20 ? before : UserFileBytes({InUseRecord(5, "erin"), FreeRecord(6), FreeRecord(10)});
    const ChildOutcome outcome = RunInChild([&] {
      if (std::string why = host_faults::LimitFileSize(off_t(before.size()) + c.room); !why.empty()) return why;
      std::vector<uint8_t> added;
      std::vector<std::string> status;
      Add(1);
      Then([&] { added = UserFileNow(); });
      Unlock(false);
      Delete(0, Typed('b'));
      Status(&status);
      Then([] { EXPECT_EQ(host_faults::LiftFileSizeLimit(), ""); });
      Add(int(c.messages.size()) - 1);
      ExitFromTheMainScreen();
      EXPECT_EQ(RunProgram(), 0);
      EXPECT_EQ(messages, c.messages);
      EXPECT_EQ(added, afterAdd);
      EXPECT_EQ(status, c.status);
      return std::string();
    });
    ASSERT_EQ(outcome.skipReason, "");
    EXPECT_TRUE(outcome.passed) << outcome.trouble;
    EXPECT_EQ(UserFileNow(),
              UserFileBytes({FreeRecord(5), DeletedRecord(), FreeRecord(10), FreeRecord(11), FreeRecord(12)}));
  }
}

// Drives that are not ready, at the drive prompt: no mapping, a mapping to
// a directory that is not there, a letter that names no drive. Add and
// Delete say the disk cannot be read; the critical error prompts nobody,
// and the next disk is read as usual.
TEST_F(FaultsTest, DiskDriveNotReady) {
  struct Case {
    const char* name;
    uint16_t key;
    const char* path;  // the single-user path in the message
  };
  const Case cases[] = {
      {"no mapping", Typed('b'), "B:KVUSERS.DAT"},
      {"mapped to a missing directory", Typed('d'), "D:KVUSERS.DAT"},
      {"a letter that names no drive", LowerEAcute, "\x90:KVUSERS.DAT"},
  };
  scratch.MapDrive('D', directory + "/gone");
  WriteUserFile({FreeRecord(1)});
  WriteDiskFile('A', "KVUSERS.DAT", 2, 1);
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    Add(1, c.key);
    Delete(1, c.key);
    expected.insert(expected.end(), 2, std::string("Cannot read user file ") + c.path);
  }
  Add(0);
  ExitFromTheMainScreen();
  EXPECT_EQ(RunProgram(), 0);
  EXPECT_EQ(messages, expected);
  EXPECT_EQ(UserFileNow(), UserFileBytes({FreeRecord(1), FreeRecord(2)}));
}

// A link file that names a drive which is not ready: every operation says
// the user file does not exist, with the path the link file gave; once the
// drive is there the same path works, and when its directory goes away the
// message is back.
TEST_F(FaultsTest, LinkFileNamesADriveThatIsNotReady) {
  struct Case {
    const char* name;
    const char* mapping;  // below the temporary directory; nullptr: none
  };
  const Case cases[] = {{"no mapping", nullptr}, {"mapped to a missing directory", "/gone"}};
  const std::string expected = "User file does not exist: G:\\KVDATA\\KVUSERS.DAT";
  WriteDiskFile('A', "KVUSERS.DAT", 4, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    std::ofstream(directory + "/kvlink.dir") << "g:\\kvdata\r\n";
    const std::string root = directory + "/drive-G";
    if (c.mapping)
      scratch.MapDrive('G', directory + c.mapping);
    else
      ScratchDir::UnmapDrive('G');
    for (uint16_t key : {MenuAdd, MenuDelete, MenuUnlock, MenuStatus}) Operation({key}, 1);
    std::vector<std::string> status;
    std::vector<uint8_t> added;
    Then([&] {
      std::filesystem::create_directories(root + "/kvdata");
      WriteBytes(root + "/kvdata/KVUSERS.DAT", UserFileBytes({InUseRecord(3, "ida")}));
      scratch.MapDrive('G', root);
    });
    Status(&status);
    Add(0);
    Then([&] {
      added = ReadBytes(root + "/kvdata/KVUSERS.DAT");
      std::filesystem::remove_all(root);
    });
    Operation({MenuUnlock}, 1);
    ExitFromTheMainScreen();
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(messages, std::vector<std::string>(5, expected));
    EXPECT_EQ(status, std::vector<std::string>{StatusRow(3, "ida")});
    EXPECT_EQ(added, UserFileBytes({InUseRecord(3, "ida"), FreeRecord(4)}));
  }
}

// A disk whose filesystem fails what a test chooses (support/FaultyDisk.h),
// as drive F: named by the link file. Lock calls that fail mean locking is
// unavailable there: every open is refused, the listing's too, rather than
// going on unprotected. A failed commit or write is "Cannot write user
// file" (a device failure passes through the critical-error handler, which
// prompts nobody), the file is left as it was, and the program goes on.
TEST_F(FaultsTest, DiskWhoseFilesystemFails) {
  struct Case {
    const char* name;
    faulty_disk::Faults faults;
    std::vector<std::string> add, del;
    bool unlockListed;
    std::vector<std::string> status;  // empty: refused
    std::vector<UserRecord> after;
  };
  const std::string cannotRead = "Cannot read user file F:\\KVUSERS.DAT";
  const std::vector<UserRecord> records = {InUseRecord(5, "erin"), FreeRecord(6)};
  auto locksFail = [&](const char* name, int error) {
    return Case{name, {error, 0, 0}, {cannotRead}, {CannotFind, CannotFind}, false, {}, records};
  };
  const Case cases[] = {
      locksFail("lock calls fail with EOPNOTSUPP", EOPNOTSUPP),
      locksFail("lock calls fail with ENOLCK", ENOLCK),
      locksFail("lock calls fail with EINVAL", EINVAL),
      {"commits fail with EIO",
       {0, EIO, 0},
       {"User already exists", CannotWrite},
       {CannotWrite, CannotFind},
       true,
       {StatusRow(5, "erin"), StatusRow(6, "Inactive")},
       records},
      {"writes fail with EIO",
       {0, 0, EIO},
       {"User already exists", CannotWrite},
       {CannotWrite, CannotFind},
       true,
       {StatusRow(5, "erin"), StatusRow(6, "Inactive")},
       records},
      {"writes fail with ENOSPC",
       {0, 0, ENOSPC},
       {"User already exists", CannotWrite},
       {CannotWrite, CannotFind},
       true,
       {StatusRow(5, "erin"), StatusRow(6, "Inactive")},
       records},
  };
  WriteDiskFile('A', "KVLANPAK.DAT", 6, 2);
  std::ofstream(directory + "/kvlink.dir") << "f:\\";
  const std::string mountPoint = directory + "/disk-F";
  std::filesystem::create_directory(mountPoint);
  scratch.MapDrive('F', mountPoint);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    const ChildOutcome outcome = RunInChild([&] {
      faulty_disk::FaultyDisk disk;
      std::string why = host_faults::EnterPrivateMountNamespace();
      if (why.empty()) why = disk.Mount(mountPoint, "KVUSERS.DAT", UserFileBytes(records), c.faults);
      if (!why.empty()) return why;
      std::vector<std::string> status;
      Add(int(c.add.size()));
      Delete(int(c.del.size()));
      if (c.unlockListed) {
        Type({MenuUnlock, Enter});
        AnswerMessage();
      } else {
        Operation({MenuUnlock}, 1);
      }
      if (c.status.empty())
        StatusRefused();
      else
        Status(&status);
      ExitFromTheMainScreen();
      EXPECT_EQ(RunProgram(), 0);
      std::vector<std::string> expected = c.add;
      expected.insert(expected.end(), c.del.begin(), c.del.end());
      expected.push_back(c.unlockListed ? CannotWrite : cannotRead);
      if (c.status.empty()) expected.push_back(cannotRead);
      EXPECT_EQ(messages, expected);
      EXPECT_EQ(status, c.status);
      EXPECT_EQ(disk.Bytes(), UserFileBytes(c.after));
      return std::string();
    });
    if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
    EXPECT_TRUE(outcome.passed) << outcome.trouble;
  }
}

}  // namespace
