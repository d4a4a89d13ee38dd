// Simulated workstations claiming and releasing seats while serial numbers
// are added and deleted through the user-file module.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "StationChild.h"
#include "UserFileFixture.h"

namespace {

using SoakTest = UserFileTest;

// The ID a simulated workstation writes: SIM and its process id.
bool SimulatedId(const uint8_t* id) {
  // The prefix alone is not enough: at least one digit must follow, and the rest of the field must
  // be zero bytes. A leftover from a longer, older ID would show up here.
  if (std::memcmp(id, "SIM", 3) != 0) return false;
  size_t end = 3;
  while (end < UserIdBytes && id[end] >= '0' && id[end] <= '9') ++end;
  if (end == 3) return false;
  for (size_t i = end; i < UserIdBytes; ++i) {
    if (id[i] != 0) return false;
  }
  return true;
}

// Every record as the status listing reads it, up to the end of the file.
std::vector<UserRecord> ReadAll(const std::string& path, bool* opened) {
  // Sized for the largest read and cut to the number read afterwards. When the open fails, got
  // stays 0 and the result is empty.
  std::vector<UserRecord> records(MaxRecordsPerRead);
  int16_t handle = -1;
  uint16_t got = 0;
  *opened = OpenUserFile(path.c_str(), OpenRead, ShareDenyNone, &handle) == 0;
  if (*opened) {
    ReadUserRecords(handle, records.data(), MaxRecordsPerRead, &got);
    DosClose(handle);
  }
  records.resize(got);
  return records;
}

// Valid records, and no workstation in more than one seat.
void ExpectEveryRecordValid(const std::vector<UserRecord>& records) {
  std::set<std::string> holders;
  for (size_t i = 0; i < records.size(); ++i) {
    const UserRecord& record = records[i];
    // Takes the whole field with its zero padding, so two IDs are equal only if all their bytes
    // are.
    const std::string id(reinterpret_cast<const char*>(record.userId), UserIdBytes);
    switch (StateOfRecord(record)) {
      case RecordState::Free: break;
      case RecordState::InUse:
        EXPECT_TRUE(SimulatedId(record.userId)) << "record " << i;
        // insert answers false in second when the ID was already there, which means a workstation
        // holds two seats.
        EXPECT_TRUE(holders.insert(id).second) << "record " << i << ": a second seat for " << id.c_str();
        break;
      case RecordState::Deleted:
        // Either a 0xFF first byte or a serial of 0 is enough for the state Deleted, so both the
        // full ID and the serial are checked to catch a record that was only half marked.
        EXPECT_EQ(std::memcmp(record.userId, DeletedUserId, UserIdBytes), 0) << "record " << i;
        EXPECT_EQ(SerialValue(record.serial), 0) << "record " << i;
        break;
    }
  }
}

// Marks serial deleted as the administration program's Delete does; false
// when another open refused ours.
bool DeleteSerial(const std::string& path, int32_t serial) {
  int16_t handle = -1;
  const int16_t found = FindSerial(path.c_str(), SerialFromValue(serial), &handle);
  // A result of 1 means the file could not be opened. The only excuse accepted is a sharing
  // refusal; any other error fails the test.
  if (found == 1) {
    EXPECT_EQ(UserFileOpenError, DosAccessDenied) << "deleting " << serial;
    return false;
  }
  // With -1 the serial was found, and the handle is open for DeleteFoundRecord to use.
  EXPECT_EQ(found, -1) << "deleting " << serial;
  EXPECT_EQ(DeleteFoundRecord(handle), 0);
  return true;
}

// False means that another open refused ours, and the caller may try the same serial again.
bool AddSerial(const std::string& path, int32_t serial) {
  if (FindAndWrite(path, BlankUserId, SerialFromValue(serial)) == 0) return true;
  EXPECT_EQ(UserFileOpenError, DosAccessDenied) << "adding " << serial;
  return false;
}

long Claims(const std::string& output) {
  const size_t at = output.find("claims: ");
  // Skips the eight characters of the label; stol stops at the first character that is no digit,
  // so "claims: 12 succeeded" gives 12. Without the label the answer is -1, which fails the
  // caller's check for more than 0.
  return at == std::string::npos ? -1 : std::stol(output.substr(at + 8));
}

TEST_F(SoakTest, WorkstationsWhileSerialsAreAddedAndDeleted) {
  constexpr int Seats = 8;
  Write(FreeRecords(1, Seats));
  // What the file should hold besides deleted records, oldest serial first. It is compared with
  // the real file at the end.
  std::deque<int32_t> live;
  for (int32_t serial = 1; serial <= Seats; ++serial) live.push_back(serial);

  std::vector<std::unique_ptr<StationChild>> simulators;
  for (int i = 0; i < 3; ++i) simulators.push_back(std::make_unique<StationChild>(std::vector<std::string>{"simulate", path, "4", "5"}));
  auto running = [&] {
    bool any = false;
    // Ended comes first in the condition so that it is called for each simulator, even once any is
    // true.
    for (auto& simulator : simulators) any = !simulator->Ended() || any;
    return any;
  };

  // Well clear of the serials 1 to 8 already in the file, so an added serial is never a duplicate.
  int32_t next = 1000;
  int deleted = 0;
  for (int step = 0; running(); ++step) {
    // Deleted records stay in the file, so live.size() + deleted is its record count. Below 200
    // records, two steps add and the third deletes: steps 0 and 1 try to add, step 2 tries to
    // delete serial 1. From 200 on it deletes at every step that finds more than four live
    // serials.
    const bool remove = (step % 3 == 2 || live.size() + deleted >= 200) && live.size() > 4;
    // live, next and deleted change only after the file did. A refused operation leaves them
    // alone, and a refused add comes round again with the same serial.
    if (remove ? DeleteSerial(path, live.front()) : AddSerial(path, next)) {
      if (remove) {
        live.pop_front();
        ++deleted;
      } else {
        live.push_back(next++);
      }
    }
    bool opened = false;
    const std::vector<UserRecord> now = ReadAll(path, &opened);
    // A read-only, deny-none open must get through even while the workstations are writing.
    EXPECT_TRUE(opened);
    ExpectEveryRecordValid(now);
    // Pacing the load, so that the workstations get their turns.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

  for (auto& simulator : simulators) {
    // Ended does not read the pipe, so Wait must come before the output is judged.
    EXPECT_EQ(simulator->Wait(), 0) << simulator->Output();
    EXPECT_GT(Claims(simulator->Output()), 0) << simulator->Output();
  }
  EXPECT_GT(deleted, 0);

  bool opened = false;
  const std::vector<UserRecord> records = ReadAll(path, &opened);
  ASSERT_TRUE(opened);
  // ReadAll has just opened the file, so RecordCount is the head's count; it must match the
  // records actually read.
  EXPECT_EQ(RecordCount, records.size());
  // Rules out a partial record at the end.
  EXPECT_EQ(Bytes().size(), UserFileHeaderBytes + UserRecordBytes * records.size());
  ExpectEveryRecordValid(records);

  std::map<int32_t, int> seen;
  int deletedRecords = 0;
  for (const UserRecord& record : records) {
    EXPECT_FALSE(RecordInUse(record)) << "left claimed: " << SerialValue(record.serial);
    if (RecordDeleted(record)) {
      ++deletedRecords;
    } else {
      // Counting instead of just noting the serial makes a duplicate show as 2, which differs from
      // the expected 1.
      ++seen[SerialValue(record.serial)];
    }
  }
  EXPECT_EQ(deletedRecords, deleted);
  std::map<int32_t, int> expected;
  for (int32_t serial : live) expected[serial] = 1;
  EXPECT_EQ(seen, expected);
}

// Seats to spare, so that nothing but the rule keeps a workstation from a second.
TEST_F(SoakTest, EachWorkstationHoldsOneSeatAtMost) {
  // Eight seats for three workstations.
  Write(FreeRecords(1, 8));
  StationChild simulator({"simulate", path, "3", "4"});
  // Stops at the first failure instead of repeating it every 20 ms until the simulation ends.
  while (!simulator.Ended() && !HasFailure()) {
    bool opened = false;
    ExpectEveryRecordValid(ReadAll(path, &opened));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(simulator.Wait(), 0) << simulator.Output();
}

// Stopped early, a simulation still releases every seat its workstations hold.
TEST_F(SoakTest, StoppedSimulationReleasesItsSeats) {
  Write(FreeRecords(1, 4));
  // Both rounds use the same file, so the second starts from the seats the first one released.
  for (int signal : {SIGTERM, SIGINT}) {
    // With 600 seconds to run, the simulation can end in time only through the signal.
    StationChild simulator({"simulate", path, "3", "600"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool claimed = false;
    while (!claimed && std::chrono::steady_clock::now() < deadline) {
      bool opened = false;
      for (const UserRecord& record : ReadAll(path, &opened)) claimed = claimed || RecordInUse(record);
      if (!claimed) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(claimed) << "no workstation claimed a seat";
    simulator.Signal(signal);
    // Status 0 shows that the program handled the signal and left normally; a child killed by it
    // would give -1.
    EXPECT_EQ(simulator.Wait(), 0) << simulator.Output();
    EXPECT_NE(simulator.Output().find("workstations: 3\n"), std::string::npos) << simulator.Output();
    bool opened = false;
    for (const UserRecord& record : ReadAll(path, &opened)) EXPECT_FALSE(RecordInUse(record));
  }
}

}  // namespace
