// summary and list --json: the numbers and the records for scripts.
#include "StationTest.h"

namespace {

// Holds both output forms of summary to one file, so that the text line and the JSON must agree on
// the same five numbers.
TEST_F(StationTest, SummaryCountsTheCountedSeatsByState) {
  // The count of 4 leaves BEYOND outside, so it shows only in beyond_count. A deleted record is no
  // seat: of the four counted records two are in use and one is free, which makes seats=3, with
  // deleted=1 beside it.
  Write({InUseRecord(1000, "ALICE"), FreeRecord(1001), DeletedRecord(), InUseRecord(-7, "BOB"),
         InUseRecord(9, "BEYOND")},
        4);
  StationRun run = RunStation({"summary", path});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "seats=3 in_use=2 free=1 deleted=1 beyond_count=1\n");

  // The users array holds just the counted records in use. Its index is the place in the file, not
  // in the array, so BOB keeps index 3 after the free and the deleted record are left out.
  run = RunStation({"summary", path, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            R"({"seats":3,"in_use":2,"free":1,"deleted":1,"beyond_count":1,"users":[)"
            R"({"index":0,"serial":1000,"user_id":"ALICE","user_id_hex":"414c4943450000000000000000000000"},)"
            R"({"index":3,"serial":-7,"user_id":"BOB","user_id_hex":"424f4200000000000000000000000000"}]})"
            "\n");

  // With no records the users key stays, as an empty array, so a script can loop over it without a
  // special case.
  Write({});
  run = RunStation({"summary", path, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, R"({"seats":0,"in_use":0,"free":0,"deleted":0,"beyond_count":0,"users":[]})" "\n");
}

// A user ID is 16 bytes: its text is the code page 437 reading up to the
// first zero byte, control bytes as JSON escapes of the same code points;
// the hex keeps every byte.
TEST_F(StationTest, ListJsonGivesEachUserIdAsTextAndAsHex) {
  // Each ID tries one edge: control bytes, bytes above 0x7F, characters JSON must escape, a full
  // 16 bytes with no zero to end them, and bytes after a zero. That last one needs the explicit
  // length 5, since a string made from the bare literal would stop at the zero.
  Write({InUseRecord(1, "A\x01\x1F\x7F"), InUseRecord(2, "\x80\x82\xE1\xFF\xDB"), InUseRecord(3, "say \"hi\" \\"),
         InUseRecord(4, "SIXTEEN_BYTES_ID"), InUseRecord(5, std::string("AB\0CD", 5)), FreeRecord(INT32_MIN),
         DeletedRecord(), InUseRecord(8, "BEYOND")},
        7);
  const StationRun run = RunStation({"list", path, "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  // 16 bytes make 32 hex digits. The deleted record's ID is all FF bytes, the free one's all
  // zeros.
  const std::string ones(32, 'f'), zeros(32, '0');
  // Byte FF reads as the no-break space in code page 437, and no zero byte ends the text, so a
  // deleted record's user_id is 16 of them.
  const std::string nbsp16 = [] {
    std::string text;
    for (int i = 0; i < 16; ++i) text += "\u00A0";
    return text;
  }();
  EXPECT_EQ(run.out,
            R"({"head":{"marker_valid":true,"count":7},"records":[)"
            R"({"index":0,"serial":1,"state":"in_use","user_id":"A\u0001\u001f\u007f",)"
            R"("user_id_hex":"41011f7f000000000000000000000000","beyond_count":false},)"
            R"({"index":1,"serial":2,"state":"in_use","user_id":")" "\u00C7\u00E9\u00DF\u00A0\u2588" R"(",)"
            R"("user_id_hex":"8082e1ffdb0000000000000000000000","beyond_count":false},)"
            R"({"index":2,"serial":3,"state":"in_use","user_id":"say \"hi\" \\",)"
            R"("user_id_hex":"7361792022686922205c000000000000","beyond_count":false},)"
            R"({"index":3,"serial":4,"state":"in_use","user_id":"SIXTEEN_BYTES_ID",)"
            R"("user_id_hex":"5349585445454e5f42595445535f4944","beyond_count":false},)"
            R"({"index":4,"serial":5,"state":"in_use","user_id":"AB",)"
            R"("user_id_hex":"41420043440000000000000000000000","beyond_count":false},)"
            R"({"index":5,"serial":-2147483648,"state":"free","user_id":"",)"
            R"("user_id_hex":")" + zeros + R"(","beyond_count":false},)"
            R"({"index":6,"serial":0,"state":"deleted","user_id":")" + nbsp16 + R"(",)"
            R"("user_id_hex":")" + ones + R"(","beyond_count":false},)"
            R"({"index":7,"serial":8,"state":"in_use","user_id":"BEYOND",)"
            R"("user_id_hex":"4245594f4e4400000000000000000000","beyond_count":true}]})"
            "\n");
}

// What the program cannot use: summary gives no numbers; list --json still
// lists what there is, as the text listing does, and fails after it.
TEST_F(StationTest, SummaryAndListFailOnAFileTheProgramCannotUse) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    // Whether list --json gets as far as printing the head before it fails.
    bool listed;
  };
  // A good file with just the second byte of its marker changed, so nothing but the marker can be
  // the cause of the failure.
  std::vector<uint8_t> wrongMarker = UserFileBytes({FreeRecord(1)});
  wrongMarker[1] = 0x0B;
  // Only the three-byte file has no whole head to show. The others have one, so their listing
  // starts even where the count is wrong: 256 records, or 2 counted with 1 present.
  const Case cases[] = {
      {"shorter than a head", {0x01, 0x0A, 0x00}, false},
      {"wrong marker", wrongMarker, true},
      {"count above 255", UserFileBytes(FreeRecords(1, 256)), true},
      {"fewer records than counted", UserFileBytes({FreeRecord(1)}, 2), true},
  };
  for (const Case& c : cases) {
    WriteBytes(path, c.bytes);
    const StationRun summary = RunStation({"summary", path});
    ExpectFailure(summary, 1, c.name);
    EXPECT_EQ(summary.out, "") << c.name;
    const StationRun list = RunStation({"list", path, "--json"});
    ExpectFailure(list, 1, c.name);
    // Compares two truths, so a listing that appears for the short file fails the test just as a
    // missing one does for the rest.
    EXPECT_EQ(list.out.starts_with(R"({"head":{)"), c.listed) << c.name << ": " << list.out;
  }
  ExpectFailure(RunStation({"summary", dir + "/NONE.DAT", "--json"}), 1);
}

}  // namespace
