// kvstation's one-shot commands, run as the real program.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "UserFileFixture.h"
#include "support/ChildProcess.h"
#include "support/FaultyDisk.h"
#include "support/HostFaults.h"
#include "support/StationProcess.h"

namespace {

using station::RunStation;
using station::StationRun;
using StationCommandsTest = UserFileTest;

// A failure is one line on standard error.
void ExpectFailure(const StationRun& run, int status) {
  EXPECT_EQ(run.status, status) << run.err;
  // For an empty string find gives npos and size() - 1 wraps round to the same value, so the
  // comparison alone would accept silence. Hence the separate test for empty.
  EXPECT_TRUE(!run.err.empty() && run.err.find('\n') == run.err.size() - 1) << run.err;
}

TEST_F(StationCommandsTest, InitCreatesAnEmptyFileButNeverOverwrites) {
  ASSERT_EQ(RunStation({"init", path}).status, 0);
  EXPECT_EQ(Bytes(), (std::vector<uint8_t>{0x01, 0x0A, 0x00, 0x00}));
  Write({FreeRecord(1)});
  // The file now holds a record, so an overwrite would show in the bytes compared next.
  ExpectFailure(RunStation({"init", path}), 1);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1)}));

  // Names as the file layer takes them: backslashes separate, case does not
  // matter, and the file is created where later commands will find it.
  std::filesystem::create_directory(dir + "/Sub");
  // The directory on disk is Sub; SUB must lead to it, and not to a second directory or to a file
  // with backslashes in its name.
  ASSERT_EQ(RunStation({"init", dir + "\\SUB\\NEW.DAT"}).status, 0);
  EXPECT_EQ(ReadBytes(dir + "/Sub/NEW.DAT"), (std::vector<uint8_t>{0x01, 0x0A, 0x00, 0x00}));
  // Matches the existing KVUSERS.DAT despite the lower case, so init refuses it.
  ExpectFailure(RunStation({"init", dir + "/kvusers.dat"}), 1);
  // init does not create missing directories.
  ExpectFailure(RunStation({"init", dir + "/none/NEW.DAT"}), 1);
  // Counts the directory's entries, which would reveal a stray file left by any of the calls
  // above.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);  // KVUSERS.DAT and Sub
}

TEST_F(StationCommandsTest, DiskWritesTheSingleUserFileOrAPack) {
  // Without a count the command writes KVUSERS.DAT with one record; with a count, as below, it
  // writes KVLANPAK.DAT.
  ASSERT_EQ(RunStation({"disk", dir, "-12"}).status, 0);
  EXPECT_EQ(ReadBytes(dir + "/KVUSERS.DAT"), UserFileBytes({FreeRecord(-12)}));

  // Consecutive through the wrap from the largest positive serial number.
  ASSERT_EQ(RunStation({"disk", dir, "2147483646", "3"}).status, 0);
  EXPECT_EQ(ReadBytes(dir + "/KVLANPAK.DAT"),
            UserFileBytes({FreeRecord(2147483646), FreeRecord(2147483647), FreeRecord(INT32_MIN)}));
  ExpectFailure(RunStation({"disk", dir, "1", "3"}), 1);  // exists

  const std::string empty = dir + "/empty";
  const std::string big = dir + "/big";
  std::filesystem::create_directory(empty);
  std::filesystem::create_directory(big);
  // A count of 0 still writes the first record and puts 0 in the head, the kind of pack from which
  // ReadFirstSerial can read its serial.
  ASSERT_EQ(RunStation({"disk", empty, "77", "0"}).status, 0);
  EXPECT_EQ(ReadBytes(empty + "/KVLANPAK.DAT"), UserFileBytes({FreeRecord(77)}, 0));
  // More than the 255 records OpenUserFile accepts: the limit does not apply to writing a pack.
  ASSERT_EQ(RunStation({"disk", big, "1", "300"}).status, 0);
  EXPECT_EQ(ReadBytes(big + "/KVLANPAK.DAT"), UserFileBytes(FreeRecords(1, 300)));
}

TEST_F(StationCommandsTest, AddAppendsFreeRecordsUpTo255) {
  Write({InUseRecord(1, "A")});
  // -3 is taken as a serial number and not as an option.
  ASSERT_EQ(RunStation({"add", path, "2", "-3"}).status, 0);
  EXPECT_EQ(Bytes(), UserFileBytes({InUseRecord(1, "A"), FreeRecord(2), FreeRecord(-3)}));

  Write(FreeRecords(1, 254));
  // 254 and 2 would make 256. The command adds all its serials or none: 500 alone would still fit,
  // yet the file stays as it was.
  ExpectFailure(RunStation({"add", path, "500", "501"}), 1);
  EXPECT_EQ(Bytes(), UserFileBytes(FreeRecords(1, 254)));
}

TEST_F(StationCommandsTest, ClaimReleaseAndDelete) {
  Write({InUseRecord(1, "A"), FreeRecord(2), FreeRecord(3), FreeRecord(4)});
  // Without a serial the first free seat is taken, here 2 because 1 is in use, and its serial is
  // printed. The ID fills all 16 bytes, leaving no room for a closing zero.
  StationRun run = RunStation({"claim", path, "SIXTEEN_BYTES_ID"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "2\n");
  // A given serial picks that very seat, although 3 is free and comes earlier.
  run = RunStation({"claim", path, "EVE", "4"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "4\n");
  ExpectFailure(RunStation({"claim", path, "MALLORY", "1"}), 1);  // not free
  ExpectFailure(RunStation({"claim", path, "MALLORY", "9"}), 1);  // not there
  // Also shows that the two refused claims changed nothing.
  EXPECT_EQ(Bytes(), UserFileBytes({InUseRecord(1, "A"), InUseRecord(2, "SIXTEEN_BYTES_ID"), FreeRecord(3),
                                    InUseRecord(4, "EVE")}));

  // Release goes by serial alone; the ID that held the seat is not asked for.
  ASSERT_EQ(RunStation({"release", path, "1"}).status, 0);
  ASSERT_EQ(RunStation({"delete", path, "4"}).status, 0);
  // Deleting overwrote the serial with 0, so no record answers to 4 any more.
  ExpectFailure(RunStation({"release", path, "4"}), 1);
  EXPECT_EQ(Bytes(), UserFileBytes({FreeRecord(1), InUseRecord(2, "SIXTEEN_BYTES_ID"), FreeRecord(3),
                                    DeletedRecord()}));

  Write({InUseRecord(1, "A")});
  ExpectFailure(RunStation({"claim", path, "BOB"}), 1);  // no free seat
}

TEST_F(StationCommandsTest, ListShowsEveryRecordWithBytesEscaped) {
  // Covers each state, the smallest serial, and an ID with a backslash, a control byte and a byte
  // above 0x7F.
  std::vector<UserRecord> records = {FreeRecord(1000), InUseRecord(INT32_MIN, "A\\\x01\xE9z"), DeletedRecord(),
                                     InUseRecord(7, "BEYOND")};
  // The head counts three of the four records, so the last one lies beyond the count.
  Write(records, 3);
  std::string allOnes;
  // The ID of a deleted record is sixteen 0xFF bytes, each shown as an escape.
  for (int i = 0; i < 16; ++i) allOnes += "\\xFF";
  StationRun run = RunStation({"list", path});
  ASSERT_EQ(run.status, 0) << run.err;
  // The backslash is itself written as \x5C, so an escape in the listing cannot be confused with
  // the same characters in an ID. The record beyond the count is listed too, with a note.
  EXPECT_EQ(run.out, "head 01 0A count 3\n"
                     "0\t1000\tfree\t\n"
                     "1\t-2147483648\tin use\tA\\x5C\\x01\\xE9z\n"
                     "2\t0\tdeleted\t" + allOnes + "\n"
                     "3\t7\tin use\tBEYOND\t(beyond the count)\n");

  // The opposite case, a head that promises more records than the file has. The one present is
  // still listed before the command fails.
  Write({FreeRecord(1)}, 2);
  run = RunStation({"list", path});
  ExpectFailure(run, 1);
  EXPECT_EQ(run.out, "head 01 0A count 2\n0\t1\tfree\t\n");
}

TEST_F(StationCommandsTest, UsageErrorsAndHelp) {
  // Several cases lie just past a limit: an ID of 17 bytes where 16 fit, 2147483648 where a signed
  // 32-bit serial ends at 2147483647, and a count of 65536 where 16 bits end at 65535. An ID
  // starting with 0xFF would make the record read as deleted.
  const std::vector<std::string> usageErrors[] = {
      {},
      {"frobnicate"},
      {"claim", path},
      {"claim", path, "SEVENTEEN_BYTES_X"},
      {"claim", path, "\xFF" "X"},
      {"disk", dir, "2147483648"},
      {"disk", dir, "1", "65536"},
      {"add", path, "12x"},
      {"hold", path, "rw", "deny-some", "1"},
      {"hold", path, "x", "deny-none", "1"},
      {"simulate", path, "0", "1"},
  };
  for (const auto& args : usageErrors) {
    const StationRun run = RunStation(args);
    // Status 2 sets a wrong command line apart from the 1 of an operation that failed.
    EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]) << ": " << run.err;
    EXPECT_FALSE(run.err.empty());
  }

  StationRun run = RunStation({"--help"});
  EXPECT_EQ(run.status, 0);
  for (const char* command : {"init", "disk", "add", "claim", "release", "delete", "hold", "simulate", "list"}) {
    EXPECT_NE(run.out.find(command), std::string::npos) << command;
    // Help is answered even though the arguments the command needs are absent.
    const StationRun help = RunStation({command, "--help"});
    EXPECT_EQ(help.status, 0) << command;
    // rfind with position 0 looks only at the start, so the text must begin with the usage line.
    EXPECT_EQ(help.out.rfind(std::string("usage: kvstation ") + command, 0), 0u) << help.out;
  }
}

// An open refused by another's sharing mode says so, and one that no
// sharing mode can protect (its locking unavailable) says that instead.
TEST_F(StationCommandsTest, RefusedOpensSayWhatRefusedThem) {
  Write({FreeRecord(5)});
  const std::string sharing = "access denied (refused by a sharing mode)";
  const std::string noLocking = "access denied (locking unavailable for the file, so no sharing mode can be kept)";
  {
    // Lives only to the end of this block, which releases the file.
    station::StationHold holder(path, "rw", "deny-all");
    ASSERT_TRUE(holder.Held());
    // The whole of standard error is compared, so an extra line would fail too.
    EXPECT_EQ(RunStation({"list", path}).err, "kvstation list: cannot open " + path + ": " + sharing + "\n");
    EXPECT_EQ(RunStation({"claim", path, "BOB"}).err,
              "kvstation claim: " + path + ": the file is held by another open: " + sharing + "\n");
  }

  // A disk whose lock calls fail (ENOLCK), in a child with a mount of its own.
  const std::string mountPoint = dir + "/disk";
  std::filesystem::create_directory(mountPoint);
  const std::string onDisk = mountPoint + "/KVUSERS.DAT";
  const child_process::ChildOutcome outcome = child_process::RunInChild([&] {
    faulty_disk::FaultyDisk disk;
    std::string why = host_faults::EnterPrivateMountNamespace();
    // Mounted only after the private namespace was entered, which keeps the mount out of the rest
    // of the system.
    if (why.empty()) why = disk.Mount(mountPoint, "KVUSERS.DAT", UserFileBytes({FreeRecord(5)}), {ENOLCK, 0, 0});
    // The text says why the disk could not be set up; a run that got through returns an empty
    // string.
    if (!why.empty()) return why;
    StationRun run = RunStation({"list", onDisk});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kvstation list: cannot open " + onDisk + ": " + noLocking + "\n");
    run = RunStation({"claim", onDisk, "BOB"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "kvstation claim: " + onDisk + ": " + noLocking + "\n");
    // The refused claim must not have written: seat 5 is still free on the disk.
    EXPECT_EQ(disk.Bytes(), UserFileBytes({FreeRecord(5)}));
    return std::string();
  }, 30);
  // The skip is made here, in the test body, because one made in the child process would not reach
  // this one.
  if (!outcome.skipReason.empty()) GTEST_SKIP() << outcome.skipReason;
  EXPECT_TRUE(outcome.passed) << outcome.trouble;
}

}  // namespace
