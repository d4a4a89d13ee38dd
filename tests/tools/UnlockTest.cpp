// unlock: a seat cleared only while it is in use and, with --if-user, still
// held by the same ID; otherwise exit 1 and the file unchanged.
#include "StationTest.h"

namespace {

// The file's bytes with one record's user ID cleared, as Unlock leaves them.
std::vector<uint8_t> Unlocked(std::vector<uint8_t> bytes, int record) {
  std::fill_n(bytes.begin() + UserFileHeaderBytes + UserRecordBytes * record, UserIdBytes, 0);
  return bytes;
}

TEST_F(StationTest, UnlockClearsOnlyASeatStillInUseByTheIdGiven) {
  const std::vector<UserRecord> records = {InUseRecord(1000, "ALICE"), FreeRecord(1001), DeletedRecord(),
                                           InUseRecord(INT32_MIN, "\x82t\xE9"), InUseRecord(1002, "BOB"),
                                           InUseRecord(1003, "BEYOND")};
  struct Case {
    std::vector<std::string> args;  // after FILE
    int status;
    int cleared;  // the record whose ID is cleared, or -1
  };
  const Case cases[] = {
      {{"1000"}, 0, 0},
      {{"1002", "--if-user", "BOB"}, 0, 4},
      // Code page 437 bytes given as they are stored, or as the text list --json gives.
      {{"-2147483648", "--if-user", "\x82t\xE9"}, 0, 3},
      {{"-2147483648", "--if-user", "\u00E9t\u0398"}, 0, 3},
      {{"1001"}, 1, -1},                       // free
      {{"0"}, 1, -1},                          // the deleted record's serial number
      {{"4242"}, 1, -1},                       // not there
      {{"1003"}, 1, -1},                       // beyond the count: not searched
      {{"1002", "--if-user", "ALICE"}, 1, -1},  // held by someone else
      {{"1002", "--if-user", "BO"}, 1, -1},
      {{"1002", "--if-user", "BOBBY"}, 1, -1},
      {{"1002x"}, 2, -1},
      {{"1002", "--if-user"}, 2, -1},
      {{"1002", "--if-user", ""}, 2, -1},
      {{"1002", "--if", "BOB"}, 2, -1},
  };
  for (const Case& c : cases) {
    Write(records, 5);
    const std::vector<uint8_t> before = Bytes();
    std::vector<std::string> args = {"unlock", path};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const StationRun run = RunStation(args);
    if (c.status == 0) {
      EXPECT_EQ(run.status, 0) << c.args[0] << ": " << run.err;
      EXPECT_EQ(Bytes(), Unlocked(before, c.cleared)) << c.args[0];
    } else {
      ExpectFailure(run, c.status, c.args[0]);
      EXPECT_EQ(Bytes(), before) << c.args[0];
    }
  }
}

// A help-desk script lists the seats, then unlocks the one it saw stuck;
// meanwhile that workstation released it and another claimed it.
TEST_F(StationTest, UnlockLeavesASeatThatChangedHandsSinceTheListing) {
  Write({InUseRecord(1000, "ALICE"), FreeRecord(1001)});
  const StationRun list = RunStation({"list", path, "--json"});
  ASSERT_EQ(list.status, 0) << list.err;
  ASSERT_NE(list.out.find(R"("serial":1000,"state":"in_use","user_id":"ALICE")"), std::string::npos) << list.out;

  ASSERT_EQ(RunStation({"release", path, "1000"}).status, 0);
  ASSERT_EQ(RunStation({"claim", path, "BOB", "1000"}).status, 0);
  const std::vector<uint8_t> claimed = Bytes();
  const StationRun unlock = RunStation({"unlock", path, "1000", "--if-user", "ALICE"});
  ExpectFailure(unlock, 1);
  EXPECT_NE(unlock.err.find("\"BOB\""), std::string::npos) << unlock.err;
  EXPECT_EQ(Bytes(), claimed);

  // Released again before the script came: nothing left to unlock.
  ASSERT_EQ(RunStation({"release", path, "1000"}).status, 0);
  const std::vector<uint8_t> released = Bytes();
  ExpectFailure(RunStation({"unlock", path, "1000"}), 1);
  EXPECT_EQ(Bytes(), released);
}

}  // namespace
