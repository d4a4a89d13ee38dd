// A write that fails part-way leaves the user control file byte for byte as
// it was: on a FUSE disk that fails the write (or the commit) a test
// chooses, in a child process with a mount namespace of its own.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "UserFileFixture.h"
#include "platform/headless/Headless.h"
#include "support/ChildProcess.h"
#include "support/FaultyDisk.h"
#include "support/HostFaults.h"

namespace {

using FailedWritesTest = UserFileTest;

// Serial number 9 is in neither test file, so this adds a record: first the record is written,
// then the count.
int16_t Append(const char* path) { return FindAndWrite(path, BlankUserId, SerialFromValue(9)); }

// Serial number 2 is already there, so its record is rewritten where it stands. The count is
// written after it here too, which lets a case fail the second write.
int16_t RewriteInPlace(const char* path) {
  const uint8_t id[UserIdBytes] = {'Z', 'O', 'E'};
  return FindAndWrite(path, id, SerialFromValue(2));
}

// FindSerial gives -1 when it finds the record. If it did not, the 0 returned here would fail the
// test, which expects 1, so a search that misses cannot pass for a failed write.
int16_t Unlock(const char* path) {
  int16_t handle = -1;
  return FindSerial(path, SerialFromValue(2), &handle) == -1 ? RewriteFoundUserId(handle, BlankUserId) : 0;
}

int16_t Delete(const char* path) {
  int16_t handle = -1;
  return FindSerial(path, SerialFromValue(2), &handle) == -1 ? DeleteFoundRecord(handle) : 0;
}

TEST_F(FailedWritesTest, AFailedWriteOrCommitLeavesTheFileAsItWas) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::function<int16_t(const char*)> change;
    // failedWrite counts from 1: in an append, 1 is the record's write and 2 the count's.
    faulty_disk::Faults faults;
  };
  const std::vector<uint8_t> plain = UserFileBytes({FreeRecord(1), InUseRecord(2, "ANN")});
  // Three records with a count of 2: an append takes the place of OLD. Undoing it means putting
  // OLD's bytes back, where in the plain file the added record has to go from the end.
  const std::vector<uint8_t> beyond = UserFileBytes({FreeRecord(1), InUseRecord(2, "ANN"), InUseRecord(7, "OLD")}, 2);
  const Case cases[] = {
      {"append: the record's write fails", plain, Append, {.writeError = ENOSPC, .failedWrite = 1}},
      {"append: the count's write fails after the record's", plain, Append, {.writeError = EIO, .failedWrite = 2}},
      {"append over a record beyond the count: the count's write fails", beyond, Append,
       {.writeError = ENOSPC, .failedWrite = 2}},
      {"append: the commit fails", plain, Append, {.syncError = EIO}},
      {"append over a record beyond the count: the commit fails", beyond, Append, {.syncError = EIO}},
      {"rewrite in place: the count's write fails", plain, RewriteInPlace, {.writeError = EIO, .failedWrite = 2}},
      {"unlock: the write fails", plain, Unlock, {.writeError = EIO, .failedWrite = 1}},
      {"unlock: the commit fails", plain, Unlock, {.syncError = EIO}},
      {"delete: the write fails", beyond, Delete, {.writeError = ENOSPC, .failedWrite = 1}},
  };
  const std::string mountPoint = dir + "/disk";
  std::filesystem::create_directory(mountPoint);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mount belongs to the child's own namespace, so each case starts with a new disk and the
    // test process never sees it.
    const child_process::ChildOutcome outcome = child_process::RunInChild([&] {
      HeadlessStart(MachineConfig{});
      faulty_disk::FaultyDisk disk;
      std::string why = host_faults::EnterPrivateMountNamespace();
      if (why.empty()) why = disk.Mount(mountPoint, "KVUSERS.DAT", c.bytes, c.faults);
      // A reason returned here says the disk could not be set up, not that the change misbehaved;
      // an empty string says the checks ran.
      if (!why.empty()) return why;
      // The change must report the failure as well as undo it: 1 from the call, then the bytes the
      // disk started with.
      EXPECT_EQ(c.change((mountPoint + "/KVUSERS.DAT").c_str()), 1);
      EXPECT_EQ(disk.Bytes(), c.bytes);
      return std::string();
    }, 20);
    // This leaves the whole test, not just the case, so the cases after it are not run either.
    if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
    EXPECT_TRUE(outcome.passed) << outcome.trouble;
  }
}

}  // namespace
