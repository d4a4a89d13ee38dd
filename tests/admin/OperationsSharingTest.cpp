// The four operations sharing the user control file with workstations that
// are real processes: kvstation claims and releases seats, or holds the file
// open with a sharing mode, while the operation runs on the headless machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "admin/DiskUsers.h"
#include "admin/StatusDisplay.h"
#include "admin/TitleScreen.h"
#include "admin/UnlockUser.h"
#include "platform/headless/Headless.h"
#include "support/AdminFixture.h"
#include "support/StationProcess.h"

using namespace admin_fixture;
using namespace headless_screen;
using namespace keys;
using station::RunStation;
using station::StationHold;

namespace {

constexpr uint16_t OtherKey = 0x2D78;  // x: only beeps in the status display
// Three passes of the status display take about 57 ticks; this is ample.
constexpr uint32_t RereadDeadlineTicks = 120;

class SharingTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    ASSERT_TRUE(std::filesystem::exists(station::StationProgram())) << station::StationProgram();
    MapDrive('A');
  }

  // A workstation's one-shot command on the user control file.
  void Station(const std::string& command, std::vector<std::string> args) {
    args.insert(args.begin(), {command, UserFile()});
    const station::StationRun run = RunStation(args);
    EXPECT_EQ(run.status, 0) << command << ": " << run.err;
  }

  // An operation from the main screen, with keys and the messages answered.
  void Run(void (*operation)(), std::initializer_list<uint16_t> keys, int messageCount) {
    RestartMachine();
    ShowTitleScreen();
    Type(keys);
    for (int i = 0; i < messageCount; ++i) AnswerMessage();
    operation();
  }

  std::string CannotRead() const { return "Cannot read user file " + UserFile(); }
};

TEST_F(SharingTest, StatusFollowsClaimsAndReleases) {
  WriteUserFile({FreeRecord(1), FreeRecord(2)});
  const std::string claimed = "            2   alice";
  const std::string released = "            2   Inactive";
  bool sawClaim = false, sawRelease = false;
  HeadlessScript({headless::Ticks(1)});  // the first pass reads the file
  Then([&] {
    EXPECT_EQ(TrimmedText(6), released);
    Station("claim", {"alice", "2"});
  });
  WaitUntil([&] { return TrimmedText(6) == claimed; }, RereadDeadlineTicks, [&](bool met) {
    sawClaim = met;
    Then([&] { Station("release", {"2"}); });
    WaitUntil([&] { return TrimmedText(6) == released; }, RereadDeadlineTicks, [&](bool met) {
      sawRelease = met;
      HeadlessScript({headless::Key(Esc)});
    });
  });
  ShowStatus();
  EXPECT_TRUE(sawClaim) << HeadlessScreenText();
  EXPECT_TRUE(sawRelease) << HeadlessScreenText();
  EXPECT_EQ(TrimmedText(5), "            1   Inactive");
}

// The listing opens the file read-only denying nothing: a workstation that
// denies write does not stop it, one that denies read does.
TEST_F(SharingTest, StatusReadsPastAWriterButNotPastADenyRead) {
  WriteUserFile({InUseRecord(1, "bob")});
  auto writer = std::make_unique<StationHold>(UserFile(), "rw", "deny-write");
  ASSERT_TRUE(writer->Held());
  std::unique_ptr<StationHold> reader;
  std::string listed;
  HeadlessScript({headless::Key(OtherKey)});  // read at once
  Then([&] {
    listed = TrimmedText(5);
    writer.reset();
    reader = std::make_unique<StationHold>(UserFile(), "r", "deny-read");
    EXPECT_TRUE(reader->Held());
  });
  HeadlessScript({headless::Ticks(60)});  // read again after three seconds
  AnswerMessage();
  ShowStatus();
  EXPECT_EQ(listed, "            1   bob");
  EXPECT_EQ(messages, std::vector<std::string>{CannotRead()});

  reader.reset();
  RestartMachine();
  HeadlessScript({headless::Ticks(1), headless::Key(Esc)});
  ShowStatus();
  EXPECT_EQ(TrimmedText(5), "            1   bob") << "working again once the reader let go";
  EXPECT_EQ(messages, std::vector<std::string>{});
}

TEST_F(SharingTest, AddAnswersWhileTheFileIsHeldAndWorksOnceItIsFree) {
  WriteUserFile({InUseRecord(1001, "carol")});
  WriteDiskFile('A', "KVLANPAK.DAT", 1000, 3);
  const std::vector<uint8_t> before = UserFileNow();
  {
    StationHold holder(UserFile(), "rw", "deny-write");
    ASSERT_TRUE(holder.Held());
    Run(AddUsers, {Typed('a'), Enter}, 1);
    EXPECT_EQ(messages, std::vector<std::string>{CannotRead()}) << "Add stops at the first failure";
    EXPECT_EQ(UserFileNow(), before);
  }
  Run(AddUsers, {Typed('a'), Enter}, 1);
  EXPECT_EQ(messages, std::vector<std::string>{"User already exists"});
  EXPECT_EQ(UserFileNow(), UserFileBytes({InUseRecord(1001, "carol"), FreeRecord(1000), FreeRecord(1002)}));
}

TEST_F(SharingTest, DeleteAnswersWhileTheFileIsHeldAndWorksOnceItIsFree) {
  WriteUserFile({FreeRecord(1000), InUseRecord(1001, "dave")});
  WriteDiskFile('A', "KVLANPAK.DAT", 1000, 2);
  const std::vector<uint8_t> before = UserFileNow();
  {
    StationHold holder(UserFile(), "rw", "deny-write");
    ASSERT_TRUE(holder.Held());
    Run(DeleteUsers, {Typed('a'), Enter}, 2);
    EXPECT_EQ(messages, std::vector<std::string>(2, "Cannot find serial number in user file"));
    EXPECT_EQ(UserFileNow(), before);
  }
  Run(DeleteUsers, {Typed('a'), Enter}, 0);
  EXPECT_EQ(UserFileNow(), UserFileBytes({DeletedRecord(), DeletedRecord()}));
}

TEST_F(SharingTest, UnlockAnswersWhileTheFileIsHeldAndWorksOnceItIsFree) {
  WriteUserFile({InUseRecord(5, "erin")});
  {
    StationHold holder(UserFile(), "rw", "deny-write");
    ASSERT_TRUE(holder.Held());
    Run(UnlockUser, {}, 1);
    EXPECT_EQ(messages, std::vector<std::string>{CannotRead()});
  }
  // Held again between the list and the unlock.
  std::unique_ptr<StationHold> holder;
  RestartMachine();
  ShowTitleScreen();
  Then([&] {
    holder = std::make_unique<StationHold>(UserFile(), "rw", "deny-write");
    EXPECT_TRUE(holder->Held());
  });
  Type({Enter});
  AnswerMessage();
  UnlockUser();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot unlock user"});
  holder.reset();
  EXPECT_EQ(UserFileNow(), UserFileBytes({InUseRecord(5, "erin")}));

  Run(UnlockUser, {Enter}, 0);
  EXPECT_EQ(UserFileNow(), UserFileBytes({FreeRecord(5)}));
}

// The file is closed while the list is open; a workstation changes the
// chosen seat meanwhile. Unlock clears it only while it holds the ID listed.
TEST_F(SharingTest, UnlockClearsTheSeatOnlyWhileItHoldsTheUserListed) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::string>> meanwhile;  // station commands
    std::vector<UserRecord> after;
    std::vector<std::string> messages;
  };
  const std::vector<std::string> refused = {"Cannot unlock user"};
  const Case cases[] = {
      {"released", {{"release", "8"}}, {InUseRecord(7, "gina"), FreeRecord(8)}, refused},
      {"released and claimed by another",
       {{"release", "8"}, {"claim", "ivy", "8"}},
       {InUseRecord(7, "gina"), InUseRecord(8, "ivy")},
       refused},
      {"deleted", {{"delete", "8"}}, {InUseRecord(7, "gina"), DeletedRecord()}, refused},
      {"released and claimed again by the same user",
       {{"release", "8"}, {"claim", "hal", "8"}},
       {InUseRecord(7, "gina"), FreeRecord(8)},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteUserFile({InUseRecord(7, "gina"), InUseRecord(8, "hal")});
    RestartMachine();
    ShowTitleScreen();
    Then([&] {
      for (const std::vector<std::string>& command : c.meanwhile)
        Station(command[0], std::vector<std::string>(command.begin() + 1, command.end()));
    });
    Type({Down, Enter});
    if (!c.messages.empty()) AnswerMessage();
    UnlockUser();
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(UserFileNow(), UserFileBytes(c.after));
  }
}

// No handle stays open while a message waits for its key: a workstation
// claims a seat while Add's and Delete's messages are on the screen.
TEST_F(SharingTest, WorkstationsClaimWhileAMessageWaits) {
  struct Case {
    const char* name;
    void (*operation)();
    const char* message;
    std::vector<UserRecord> after;
  };
  const Case cases[] = {
      {"Add", AddUsers, "User already exists",
       {FreeRecord(999), InUseRecord(1001, "frank"), FreeRecord(1000), FreeRecord(1002)}},
      {"Delete", DeleteUsers, "Cannot find serial number in user file",
       {InUseRecord(999, "frank"), DeletedRecord(), DeletedRecord()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool add = c.operation == AddUsers;
    WriteUserFile(add ? std::vector<UserRecord>{FreeRecord(999), FreeRecord(1001)}
                      : std::vector<UserRecord>{FreeRecord(999), FreeRecord(1000), FreeRecord(1002)});
    WriteDiskFile('A', "KVLANPAK.DAT", 1000, 3);
    RestartMachine();
    ShowTitleScreen();
    Type({Typed('a'), Enter});
    std::string shown;
    Then([&] {
      shown = TrimmedText(24);
      Station("claim", {"frank", add ? "1001" : "999"});
    });
    AnswerMessage();
    c.operation();
    EXPECT_EQ(shown, c.message);
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(UserFileNow(), UserFileBytes(c.after));
  }
}

}  // namespace
