// Add and Delete run whole on the headless machine: a distribution disk in a
// mapped drive, a real user control file, keys typed at the drive prompt.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "admin/DiskUsers.h"
#include "admin/DriveLetter.h"
#include "admin/OrderingNotice.h"
#include "platform/headless/Headless.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/AdminFixture.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"

using namespace admin_fixture;
using namespace headless_screen;
using namespace keys;

namespace {

// Runs adding, deleting, the drive prompt and the ordering notice against scripted keys, then
// checks the screen, the messages and the bytes of the user control file. The add and delete tests
// write their files first, queue keys and message answers next, and call the operation last, since
// it consumes the queue while it runs. A capture queued with Then sees the screen at that point of
// the script, whereas checks after the call see only what the operation left behind.
constexpr const char* SingleUserFile = "KVUSERS.DAT";
constexpr const char* PackFile = "KVLANPAK.DAT";
constexpr const char* Prompt = "Enter drive letter for K&V Disk 1: ";

class DiskUsersTest : public AdminTest {
 protected:
  // Only drive A is mapped; UnmappedDriveIsNotReady relies on B having no mapping.
  void SetUp() override {
    AdminTest::SetUp();
    MapDrive('A');
  }

  // The main screen is back: its title and its lower frame.
  static void ExpectMainScreen() {
    // The title is 27 characters long, so centring it in 80 columns puts it at column 26.
    EXPECT_EQ(TrimmedText(5).find("K&V User Management Program"), 26u);
    EXPECT_EQ(Character(4, 0), 0xDA);
    EXPECT_EQ(Character(23, 79), 0xD9);
  }
  size_t Beeps() const { return HeadlessBeeps().size(); }
};

TEST_F(DiskUsersTest, OrderingNoticeIsCentredInAFrame) {
  ShowOrderingNotice();
  // "To order additional copies" (26) is the longer line: left = 39 - 13.
  EXPECT_EQ(Text(10, 26, 51), "To order additional copies");
  EXPECT_EQ(Text(11, 26, 46), "of K&V, call 555-0100");
  // The shorter line starts at the same column as the longer one instead of being centred by
  // itself, which leaves columns 47 to 53 blank up to the frame.
  EXPECT_EQ(Text(11, 47, 53), "       ");
  EXPECT_EQ(Character(8, 23), 0xDA);
  EXPECT_EQ(Character(8, 54), 0xBF);
  EXPECT_EQ(Character(13, 23), 0xC0);
  EXPECT_EQ(Character(13, 54), 0xD9);
  EXPECT_EQ(Character(10, 23), 0xB3);
  // The bars stand at columns 23 and 54: 23 blanks, a bar, 30 blanks, a bar. That leaves two blank
  // columns on either side of the longer line, which fills 26 to 51.
  EXPECT_EQ(TrimmedText(9), std::string(23, ' ') + "\xB3" + std::string(30, ' ') + "\xB3");
  // Rows 7 and 14 lie just outside the notice's frame; rows 4 and 23 are where the main screen has
  // its own frame, which must not show here.
  for (int row : {4, 7, 14, 23}) EXPECT_EQ(TrimmedText(row), "") << row;
  EXPECT_EQ(Attr(10, 26), NormalAttr >> 8);
}

TEST_F(DiskUsersTest, AddsTheSerialNumberOfASingleUserDisk) {
  WriteUserFile({InUseRecord(7, "alice")});
  WriteDiskFile('A', SingleUserFile, 5000, 1);
  std::string promptRow, noticeRow;
  Type({Typed('a')});
  // Captured between the letter and Enter, while the prompt still waits: once AddUsers returns,
  // the main screen has replaced both the prompt and the notice.
  Then([&] {
    promptRow = TrimmedText(2);
    noticeRow = TrimmedText(10);
  });
  Type({Enter});
  AddUsers();
  EXPECT_EQ(promptRow, std::string("  ") + Prompt + "a");
  EXPECT_EQ(noticeRow.find("To order additional copies"), 26u);
  EXPECT_EQ(UserFileNow(), UserFileBytes({InUseRecord(7, "alice"), FreeRecord(5000)}));
  EXPECT_EQ(messages, std::vector<std::string>{});
  ExpectMainScreen();
}

// 1000 and 1002 are appended in that order; 1001 is reported and skipped.
TEST_F(DiskUsersTest, AddsAPackAroundASerialNumberAlreadyPresent) {
  WriteUserFile({InUseRecord(1001, "bob")});
  WriteDiskFile('A', PackFile, 1000, 3);
  Type({Typed('a'), Enter});
  AnswerMessage();
  AddUsers();
  EXPECT_EQ(messages, std::vector<std::string>{"User already exists"});
  EXPECT_EQ(UserFileNow(), UserFileBytes({InUseRecord(1001, "bob"), FreeRecord(1000), FreeRecord(1002)}));
  ExpectMainScreen();
}

// The single-user file is looked for first; a pack counts only without it.
TEST_F(DiskUsersTest, ReadsTheDiskSingleUserFileFirst) {
  struct Case {
    const char* name;
    bool single, pack;
    uint16_t packCount;
    std::vector<UserRecord> added;
    std::vector<std::string> messages;
  };
  // The message names the single-user file even when the pack was the one found and refused.
  const std::string unreadable = "Cannot read user file A:KVUSERS.DAT";
  const Case cases[] = {
      {"both files", true, true, 4, {FreeRecord(300)}, {}},
      {"pack only", false, true, 2, {FreeRecord(600), FreeRecord(601)}, {}},
      {"pack of count 0", false, true, 0, {}, {}},
      {"pack of count 256", false, true, 256, {}, {unreadable}},
      {"no file", false, false, 0, {}, {unreadable}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The directory outlives the restart, so the disk files of the previous case are removed
    // below; otherwise a leftover single-user file would hide the pack. The comparison of messages
    // relies on the list being empty again after the restart.
    RestartMachine();
    WriteUserFile({});
    const std::string drive = directory + "/drive-A/";
    std::remove((drive + SingleUserFile).c_str());
    std::remove((drive + PackFile).c_str());
    if (c.single) WriteDiskFile('A', SingleUserFile, 300, 1);
    if (c.pack) WriteDiskFile('A', PackFile, 600, c.packCount);
    Type({Typed('A'), Enter});
    for (size_t i = 0; i < c.messages.size(); ++i) AnswerMessage();
    AddUsers();
    EXPECT_EQ(messages, c.messages);
    EXPECT_EQ(UserFileNow(), UserFileBytes(c.added));
    ExpectMainScreen();
  }
}

TEST_F(DiskUsersTest, DiskFileShorterThanItsFirstSerialIsUnreadable) {
  WriteUserFile({});
  // The head is valid and counts one record, but only four bytes of it follow. The first serial
  // number would be at offsets 20 to 23, so it is the missing record, not the head, that makes the
  // disk unreadable.
  WriteBytes(directory + "/drive-A/" + SingleUserFile, {0x01, 0x0A, 0x01, 0x00, 0, 0, 0, 0});
  Type({Typed('a'), Enter});
  AnswerMessage();
  AddUsers();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot read user file A:KVUSERS.DAT"});
}

TEST_F(DiskUsersTest, UnmappedDriveIsNotReady) {
  WriteUserFile({});
  Type({Typed('b'), Enter});
  AnswerMessage();
  AddUsers();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot read user file B:KVUSERS.DAT"});
}

TEST_F(DiskUsersTest, AddStopsAtTheFirstFailure) {
  WriteDiskFile('A', PackFile, 10, 3);

  // The user control file cannot be read: one message for the whole pack.
  WriteBytes(UserFile(), {0x01, 0x0A, 0x02, 0x00});  // counts two records it lacks
  Type({Typed('a'), Enter});
  AnswerMessage();
  AddUsers();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot read user file " + UserFile()});

  // A full file takes no 256th record and stays readable.
  RestartMachine();
  // None of the pack's serial numbers 10 to 12 is in the file, so the first one needs an append,
  // which is refused at a count of 255. The pack written at the start of the test is still on the
  // disk.
  std::vector<UserRecord> full = FreeRecords(1000, 255);
  WriteUserFile(full);
  Type({Typed('a'), Enter});
  AnswerMessage();
  AddUsers();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot write user file"});
  EXPECT_EQ(UserFileNow(), UserFileBytes(full));
}

TEST_F(DiskUsersTest, AddingADeletedSerialNumberAppendsANewRecord) {
  // Deleting sets a record's serial number to 0, so a search for 8 cannot match the old slot. The
  // slot is not reused either: the new record goes after the last one and the count rises from 2
  // to 3.
  WriteUserFile({DeletedRecord(), FreeRecord(9)});
  WriteDiskFile('A', SingleUserFile, 8, 1);
  Type({Typed('a'), Enter});
  AddUsers();
  EXPECT_EQ(UserFileNow(), UserFileBytes({DeletedRecord(), FreeRecord(9), FreeRecord(8)}));
}

// One serial number missing: its own message, the others deleted, the count
// unchanged; an in-use record is deleted all the same.
TEST_F(DiskUsersTest, DeletesAPackWithOneSerialNumberMissing) {
  // The pack covers 1000 to 1002: 1001 is the missing one, and 1003 lies just past the end and
  // must survive.
  WriteUserFile({FreeRecord(1000), InUseRecord(1002, "carol"), FreeRecord(1003)});
  WriteDiskFile('A', PackFile, 1000, 3);
  Type({Typed('a'), Enter});
  AnswerMessage();
  DeleteUsers();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot find serial number in user file"});
  EXPECT_EQ(UserFileNow(), UserFileBytes({DeletedRecord(), DeletedRecord(), FreeRecord(1003)}));
  ExpectMainScreen();
}

TEST_F(DiskUsersTest, DeleteTriesEverySerialNumberOfAnUnreadableFile) {
  WriteBytes(UserFile(), {0x01, 0x0A, 0x00, 0x01});  // count 256
  WriteDiskFile('A', PackFile, 1000, 3);
  Type({Typed('a'), Enter});
  // One answer for each serial number: unlike adding, deleting goes on after a failure, and it
  // reports an unreadable file in the same words as a missing serial number.
  for (int i = 0; i < 3; ++i) AnswerMessage();
  DeleteUsers();
  EXPECT_EQ(messages, std::vector<std::string>(3, "Cannot find serial number in user file"));
}

TEST_F(DiskUsersTest, EscAtTheDrivePromptChangesNothing) {
  WriteUserFile({FreeRecord(1)});
  WriteDiskFile('A', SingleUserFile, 2, 1);
  for (void (*operation)() : {AddUsers, DeleteUsers}) {
    RestartMachine();
    // A letter is already held when Esc arrives, so this also shows that a held letter alone does
    // not start the operation.
    Type({Typed('a'), Esc});
    operation();
    EXPECT_EQ(UserFileNow(), UserFileBytes({FreeRecord(1)}));
    EXPECT_EQ(messages, std::vector<std::string>{});
    ExpectMainScreen();
  }
}

// Only one letter is held; everything but a letter, Backspace, Enter with a
// letter and Esc beeps. The cursor waits after the prompt or after the letter.
TEST_F(DiskUsersTest, DrivePromptTakesOneLetter) {
  struct Step {
    uint16_t key;
    bool beeps;
    const char* shown;  // what follows the prompt afterwards
    int cursorColumn;
  };
  // The steps form one session, each starting from the letter the previous one left. Backspace
  // therefore beeps while nothing is held but not after b, and a typed over b beeps and leaves b
  // in place.
  const Step steps[] = {
      {Enter, true, "", 37},  {Typed('1'), true, "", 37},    {Typed(','), true, "", 37},
      {Left, true, "", 37},   {Backspace, true, "", 37}, {AltDigit1, true, "", 37},
      {Typed('b'), false, "b", 38}, {Typed('a'), true, "b", 38}, {Backspace, false, "", 37},
      {0x0082, false, "\x82", 38}, {Backspace, false, "", 37}, {Typed('A'), false, "A", 38},
  };
  struct Seen {
    size_t beeps;
    std::string shown;
    int cursorColumn, cursorRow;
  };
  std::vector<Seen> seen;
  for (const Step& step : steps) {
    Type({step.key});
    // Each capture is queued right after its key, so it records the prompt's reaction to that key
    // alone. Nothing runs until AskDriveLetter is called below.
    Then([&] {
      const auto cursor = headless_screen::HardwareCursor();
      // The prompt starts at column 2 and is 35 characters long, so the letter lands at 37.
      // Reading up to 39 would also reveal a second letter.
      seen.push_back({Beeps(), TrimmedText(2, 37, 39), cursor.col, cursor.row});
    });
  }
  Type({Enter});
  EXPECT_EQ(AskDriveLetter(), 'A');

  // Fatal on a mismatch, because the loop below uses the same index for both lists.
  ASSERT_EQ(seen.size(), std::size(steps));
  size_t beeps = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    // The captured counts are running totals: the first six steps bring the total to 6, b leaves
    // it there, and the refused a makes it 7, where it stays.
    beeps += steps[i].beeps;
    EXPECT_EQ(seen[i].beeps, beeps);
    EXPECT_EQ(seen[i].shown, steps[i].shown);
    EXPECT_EQ(seen[i].cursorRow, 2);
    EXPECT_EQ(seen[i].cursorColumn, steps[i].cursorColumn);
  }
}

// The prompt keeps the letter's case, and 0 stands for Esc, whether no letter was typed, or one
// was typed and erased.
TEST_F(DiskUsersTest, DrivePromptReturnsTheLetterAsTyped) {
  Type({Typed('a'), Enter});
  EXPECT_EQ(AskDriveLetter(), 'a');
  Type({Esc});
  EXPECT_EQ(AskDriveLetter(), 0);
  Type({Typed('a'), Backspace, Esc});
  EXPECT_EQ(AskDriveLetter(), 0);
}

TEST_F(DiskUsersTest, LowerCaseLetterReadsTheUpperCaseDrive) {
  DiskSerials disk{};
  // A negative number checks the signed reading as well: -7 is stored as FF FF FF F9 and must come
  // back as -7.
  WriteDiskFile('A', SingleUserFile, -7, 1);
  ASSERT_EQ(ReadDistributionDisk('a', &disk), 0);
  EXPECT_EQ(SerialValue(disk.first), -7);
  EXPECT_EQ(disk.count, 1u);
}

}  // namespace
