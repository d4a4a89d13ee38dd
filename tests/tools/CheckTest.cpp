// check: one line per finding, exit 0/1/2/3, and the file never written.
#include <algorithm>
#include <filesystem>

#include "StationTest.h"

namespace {

// Appends raw bytes to a well-formed file, which is how the cases below get a trailing piece
// shorter than a record.
std::vector<uint8_t> Concat(std::vector<uint8_t> bytes, const std::vector<uint8_t>& more) {
  bytes.insert(bytes.end(), more.begin(), more.end());
  return bytes;
}

UserRecord HalfDeleted(int32_t serial) {  // an ID of 0xFF bytes but a serial number left
  UserRecord record = DeletedRecord();
  record.serial = SerialFromValue(serial);
  return record;
}

// Each case writes a file, runs check on it and compares the whole output, so a missing, extra or
// reordered finding fails as well.
TEST_F(StationTest, CheckReportsEachFindingOnItsOwnLine) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string findings;
  };
  std::vector<uint8_t> wrongMarker = UserFileBytes({FreeRecord(1), FreeRecord(1)});
  // Damages only the first byte of the head, so the marker reads 02 0A while the rest stays well
  // formed.
  wrongMarker[0] = 0x02;
  // The number passed after the records is the count put in the head, which may disagree with the
  // records that follow. Records are numbered from 0: three records with a count of 1 leave
  // records 1 and 2 over, hence "2, from record 1". With five records and a count of 4, only
  // record 4 is beyond the count, yet its serial 5 still joins those of records 0 and 2 as the
  // third listing.
  const Case cases[] = {
      {"empty", UserFileBytes({}), ""},
      // Deleted records share serial 0 and a half-deleted one still carries 6:
      // neither is a second listing.
      {"sound", UserFileBytes({InUseRecord(6, "A"), FreeRecord(2), DeletedRecord(), DeletedRecord(), HalfDeleted(6),
                               InUseRecord(3, "B")}),
       ""},
      {"shorter than a head", {0x01, 0x0A, 0x00}, "invalid head: the file is 3 bytes long\n"},
      {"wrong marker", wrongMarker, "invalid head: marker 02 0A instead of 01 0A\n"},
      {"count above 255, fewer records", UserFileBytes({FreeRecord(1), FreeRecord(2)}, 256),
       "count 256 is above 255\nfewer records than counted: 2 of 256\n"},
      {"partial record", Concat(UserFileBytes({FreeRecord(1)}), {1, 2, 3, 4, 5, 6, 7}),
       "partial record: 7 bytes at record 1\n"},
      {"partial head of records", Concat(UserFileBytes({}, 1), {1, 2}),
       "fewer records than counted: 0 of 1\npartial record: 2 bytes at record 0\n"},
      {"beyond the count", UserFileBytes({FreeRecord(1), FreeRecord(2), FreeRecord(3)}, 1),
       "records beyond the count: 2, from record 1\n"},
      {"serial listed twice, also beyond the count",
       UserFileBytes({FreeRecord(5), InUseRecord(6, "A"), InUseRecord(5, "B"), FreeRecord(7), FreeRecord(5)}, 4),
       "records beyond the count: 1, from record 4\nserial 5 listed 3 times: records 0, 2, 4\n"},
      {"serial 0 not marked deleted", UserFileBytes({FreeRecord(0), InUseRecord(0, "X")}),
       "record 0: serial 0 but not marked deleted (user ID 00000000000000000000000000000000)\n"
       "record 1: serial 0 but not marked deleted (user ID 58000000000000000000000000000000)\n"},
      // The ID is the text up to the first NUL, whatever follows it.
      {"one user ID, several seats",
       UserFileBytes({InUseRecord(1, "ALICE"), InUseRecord(2, "BOB"), InUseRecord(3, std::string("ALICE\0junk", 10)),
                      InUseRecord(-4, "BOB"), InUseRecord(5, "ALICEX")}),
       "user ID \"ALICE\" holds 2 seats: serials 1, 3\nuser ID \"BOB\" holds 2 seats: serials 2, -4\n"},
  };
  for (const Case& c : cases) {
    WriteBytes(path, c.bytes);
    const StationRun run = RunStation({"check", path});
    EXPECT_EQ(run.out, c.findings) << c.name;
    // The expected status follows from the text: 0 without findings, 1 with at least one. Findings
    // go to standard output, so standard error must stay empty in both cases.
    EXPECT_EQ(run.status, c.findings.empty() ? 0 : 1) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.name;
    // Compares the file byte for byte after the run, which shows that check repaired nothing, even
    // in a damaged file.
    EXPECT_EQ(Bytes(), c.bytes) << c.name;
  }
}

// Monitoring tells a damaged file (1) from one it could not check (3): a
// moment's hold by another open is no finding.
TEST_F(StationTest, CheckExitsThreeForAFileItCouldNotCheck) {
  ExpectFailure(RunStation({"check"}), 2, "no FILE");
  const StationRun missing = RunStation({"check", dir + "/NONE.DAT"});
  ExpectFailure(missing, 3, "missing");
  EXPECT_EQ(missing.out, "");
  const StationRun missingJson = RunStation({"check", "--json", dir + "/NONE.DAT"});
  ExpectFailure(missingJson, 3, "missing, JSON");
  // With --json the failure is also reported on standard output, as "checked":false with an empty
  // list, so a reader of the JSON can tell it from a file without findings. The plain form above
  // prints nothing there.
  EXPECT_EQ(missingJson.out, R"({"checked":false,"error":"cannot open )" + dir +
                                 R"(/NONE.DAT: file not found","findings":[]})" "\n");

  // The head counts 2 records but only one follows, so the file does have a finding. While it is
  // held, check must still exit 3, not 1, because it could not read it.
  Write({FreeRecord(1)}, 2);
  {
    // The holder lives in a block of its own: its destructor releases the file and waits for the
    // program to end before the checks after the block run.
    station::StationHold holder(path, "rw", "deny-all");
    ASSERT_TRUE(holder.Held());
    const StationRun held = RunStation({"check", path});
    ExpectFailure(held, 3, "held");
    EXPECT_NE(held.err.find("refused by a sharing mode"), std::string::npos) << held.err;
    const StationRun summary = RunStation({"summary", path});
    // summary exits 1 both for a held file and for a damaged one, so the two are told apart by the
    // message: "could not be checked" here, "findings:" below.
    ExpectFailure(summary, 1, "summary, held");
    EXPECT_NE(summary.err.find("could not be checked"), std::string::npos) << summary.err;
  }
  EXPECT_EQ(RunStation({"check", path}).status, 1) << "released: the missing record is a finding";
  const StationRun summary = RunStation({"summary", path});
  ExpectFailure(summary, 1, "summary, damaged");
  EXPECT_NE(summary.err.find("findings:"), std::string::npos) << summary.err;
}

TEST_F(StationTest, CheckJsonGivesEachFindingWithItsCode) {
  // One record can cause several findings: record 3 lies beyond the count of 3 and also has serial
  // 0 without being marked deleted. Serial 5 stands in records 0 and 2, and user A holds records 1
  // and 2, so the seats are listed in file order as 6, 5.
  Write({FreeRecord(5), InUseRecord(6, "A"), InUseRecord(5, "A"), FreeRecord(0)}, 3);
  const StationRun run = RunStation({"check", path, "--json"});
  EXPECT_EQ(run.status, 1) << run.err;
  // One piece uses the delimiter x because its text contains a parenthesis followed by a quote,
  // which would end a plain raw string early.
  EXPECT_EQ(run.out, R"({"checked":true,"error":"","findings":[)"
                     R"({"code":"beyond_count","message":"records beyond the count: 1, from record 3"},)"
                     R"({"code":"serial_repeated","message":"serial 5 listed 2 times: records 0, 2"},)"
                     R"({"code":"serial_zero_not_deleted","message":"record 3: serial 0 but not marked deleted )"
                     R"x((user ID 00000000000000000000000000000000)"},)x"
                     R"({"code":"user_several_seats","message":"user ID \"A\" holds 2 seats: serials 6, 5"}]})"
                     "\n");
  Write({});
  EXPECT_EQ(RunStation({"check", "--json", path}).out, R"({"checked":true,"error":"","findings":[]})" "\n");
}

// A file far larger than the format holds is read only as far as the format
// goes: the rest is one finding, and list and summary show the 255 records.
TEST_F(StationTest, NoCommandReadsMoreThanTheFormatHolds) {
  Write(FreeRecords(1, 255));
  // Extends the file with zero bytes to 100 MiB, or 104857600 bytes. The tail must be neither read
  // as records nor counted by summary as beyond the count.
  std::filesystem::resize_file(path, 100 << 20);
  // What remains after the head and 255 records; the last of these is record 254, the number the
  // message gives.
  const uint32_t excess = (100 << 20) - (UserFileHeaderBytes + UserRecordBytes * MaxRecordCount);
  const StationRun check = RunStation({"check", path});
  EXPECT_EQ(check.status, 1) << check.err;
  EXPECT_EQ(check.out, std::to_string(excess) + " bytes after record 254, more than the format holds: not read\n");
  const StationRun summary = RunStation({"summary", path});
  // The excess is a finding for check, which exits 1, but does not make summary fail.
  EXPECT_EQ(summary.status, 0) << summary.err;
  EXPECT_EQ(summary.out, "seats=255 in_use=0 free=255 deleted=0 beyond_count=0\n");
  const StationRun list = RunStation({"list", path});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 256) << "the head and 255 records";
}

}  // namespace
