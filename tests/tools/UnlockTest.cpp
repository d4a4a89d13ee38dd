// unlock: a seat cleared only while it is in use and, with --if-user or
// --if-user-hex, still held by the same ID; otherwise exit 1 and the file
// unchanged.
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
      {{"1002", "--if-user-hex", "424F4200000000000000000000000000"}, 0, 4},
      // Code page 437 bytes only as the text list --json gives, never as they are stored.
      {{"-2147483648", "--if-user", "\u00E9t\u0398"}, 0, 3},
      {{"-2147483648", "--if-user", "\x82t\xE9"}, 1, -1},
      {{"1001"}, 1, -1},                       // free
      {{"0"}, 1, -1},                          // the deleted record's serial number
      {{"4242"}, 1, -1},                       // not there
      {{"1003"}, 1, -1},                       // beyond the count: not searched
      {{"1002", "--if-user", "ALICE"}, 1, -1},  // held by someone else
      {{"1002", "--if-user", "BO"}, 1, -1},
      {{"1002", "--if-user", "BOBBY"}, 1, -1},
      {{"1002", "--if-user-hex", "424f42"}, 2, -1},
      {{"1002", "--if-user-hex", "424f420000000000000000000000000g"}, 2, -1},
      {{"1002", "--if-user", "BOB", "--if-user-hex", "424f4200000000000000000000000000"}, 2, -1},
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
    const std::string name = c.args.back();
    if (c.status == 0) {
      EXPECT_EQ(run.status, 0) << name << ": " << run.err;
      EXPECT_EQ(Bytes(), Unlocked(before, c.cleared)) << name;
    } else {
      ExpectFailure(run, c.status, name);
      EXPECT_EQ(Bytes(), before) << name;
    }
  }
}

// One argument never fits two different IDs: IDs that read alike in one
// form differ in the other.
TEST_F(StationTest, UnlockMatchesTheHolderInExactlyOneForm) {
  const std::vector<UserRecord> records = {InUseRecord(1000, "\x82"), InUseRecord(1001, "\xC3\xA9"),
                                           InUseRecord(1002, "ALICE"),
                                           InUseRecord(1003, std::string("ALICE\0junk", 10))};
  struct Case {
    std::vector<std::string> holder;
    bool fits[4];  // whether it unlocks records 0 to 3
  };
  const Case cases[] = {
      {{"--if-user", "\u00E9"}, {true, false, false, false}},
      {{"--if-user", "\u251C\u2310"}, {false, true, false, false}},  // C3 A9 read as code page 437
      {{"--if-user-hex", "82000000000000000000000000000000"}, {true, false, false, false}},
      {{"--if-user-hex", "c3a90000000000000000000000000000"}, {false, true, false, false}},
      // The text stops at the first zero byte; the bytes after it tell the two apart.
      {{"--if-user", "ALICE"}, {false, false, true, true}},
      {{"--if-user-hex", "414c4943450000000000000000000000"}, {false, false, true, false}},
      {{"--if-user-hex", "414c494345006a756e6b000000000000"}, {false, false, false, true}},
  };
  for (const Case& c : cases) {
    for (int record = 0; record < 4; ++record) {
      Write(records);
      const std::vector<uint8_t> before = Bytes();
      std::vector<std::string> args = {"unlock", path, std::to_string(1000 + record)};
      args.insert(args.end(), c.holder.begin(), c.holder.end());
      const StationRun run = RunStation(args);
      SCOPED_TRACE(c.holder[1] + " on record " + std::to_string(record));
      EXPECT_EQ(run.status, c.fits[record] ? 0 : 1) << run.err;
      EXPECT_EQ(Bytes(), c.fits[record] ? Unlocked(before, record) : before);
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
