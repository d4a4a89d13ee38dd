// Unlock run whole on the headless machine against real files.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "admin/StatusDisplay.h"
#include "admin/TitleScreen.h"
#include "admin/UnlockUser.h"
#include "platform/headless/Headless.h"
#include "support/AdminFixture.h"

using namespace admin_fixture;
using namespace headless_screen;
using namespace keys;

namespace {

// Drives UnlockUser() from a script of keys and checks the screen, the messages and the user
// file's bytes. A test writes the file, queues its steps with NoteList(), Type(), Then() and
// AnswerMessage() in the order they are to happen, and only then calls UnlockUser(), which runs
// through them before it returns. What the list showed must be copied into the members by a queued
// step, because the box is gone once the call ends.
class UnlockTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    ShowTitleScreen();  // Unlock is chosen from the main screen
  }

  // The serial-number texts of the list box at row 5, column 1: its item
  // rows start at row 6, the texts at column 3 after the prefix blank.
  static std::vector<std::string> ListedItems() {
    std::vector<std::string> items;
    // The box's left edge (0xB3) marks an item row, so the bottom corner ends the loop.
    for (int row = 6; row < 25 && Character(row, 1) == 0xB3; ++row) {
      std::string text = TrimmedText(row, 3, 78);
      // The text read runs on to column 78, past the box, so it is cut at the box's right edge.
      items.push_back(text.substr(0, text.find('\xB3')));
      while (!items.back().empty() && items.back().back() == ' ') items.back().pop_back();
    }
    return items;
  }
  // Notes what the list shows once it waits for its first key.
  void NoteList() {
    Then([this] {
      items = ListedItems();
      promptRow = TrimmedText(2);
      noticeRow = TrimmedText(10);
      // Reset first, so that a box without a bottom corner leaves -1 and not an earlier row.
      bottomCorner = -1;
      for (int row = 5; row < 25; ++row)
        if (Character(row, 1) == 0xC0) bottomCorner = row;
    });
  }

  std::vector<std::string> items;
  std::string promptRow, noticeRow;
  int bottomCorner = -1;
};

TEST_F(UnlockTest, OffersTheSerialNumbersInUseAndFreesTheOneChosen) {
  const std::vector<UserRecord> before = {InUseRecord(1000001, "alice"), FreeRecord(1000002), DeletedRecord(),
                                          InUseRecord(1000004, "bob"), InUseRecord(1000005, "carol")};
  WriteUserFile(before);
  NoteList();
  // The list leaves out the free and deleted records, so one Down goes from 1000001 to 1000004,
  // which is record 3 in the file.
  Type({Down, Enter});
  UnlockUser();

  EXPECT_EQ(items, (std::vector<std::string>{"1000001", "1000004", "1000005"}));
  EXPECT_EQ(promptRow.substr(0, 23), "\xB3 Select user to unlock");
  EXPECT_EQ(noticeRow.find("To order additional copies"), 26u);
  // The top edge is on row 5 and the items on rows 6 to 8, which puts the corner on row 9.
  EXPECT_EQ(bottomCorner, 9) << "three rows from row 5";
  std::vector<UserRecord> after = before;
  after[3] = FreeRecord(1000004);
  EXPECT_EQ(UserFileNow(), UserFileBytes(after)) << "only the ID of the chosen record is cleared";
  EXPECT_EQ(messages, std::vector<std::string>{});
  EXPECT_EQ(TrimmedText(5).find("K&V User Management Program"), 26u) << "the main screen is back";

  // The status display now shows it as free.
  HeadlessScript({headless::Ticks(1), headless::Key(Esc)});
  ShowStatus();
  // Status rows start at row 5 and the deleted record takes none: 1000001 is on row 5, 1000002 on
  // row 6 and 1000004 on row 7.
  EXPECT_EQ(TrimmedText(7), "      1000004   Inactive");
}

TEST_F(UnlockTest, ListShowsAtMostSixteenRows) {
  std::vector<UserRecord> records;
  for (int i = 0; i < 20; ++i) records.push_back(InUseRecord(100 + i, "user"));
  WriteUserFile(records);
  NoteList();
  // End reaches the last of all 20 records, not the last of the 16 rows noted before the key, so
  // Enter frees record 19, serial 119.
  Type({End, Enter});
  UnlockUser();
  ASSERT_EQ(items.size(), 16u);
  EXPECT_EQ(items.front(), "100");
  EXPECT_EQ(items.back(), "115");
  EXPECT_EQ(bottomCorner, 22);
  records[19] = FreeRecord(119);
  EXPECT_EQ(UserFileNow(), UserFileBytes(records));
}

TEST_F(UnlockTest, NegativeSerialNumberIsOfferedAndUnlocked) {
  // INT32_MIN gives the longest text a 32-bit serial number can have, 11 characters.
  WriteUserFile({InUseRecord(INT32_MIN, "dave"), InUseRecord(-1, "erin")});
  NoteList();
  Type({Enter});
  UnlockUser();
  EXPECT_EQ(items, (std::vector<std::string>{"-2147483648", "-1"}));
  EXPECT_EQ(UserFileNow(), UserFileBytes({FreeRecord(INT32_MIN), InUseRecord(-1, "erin")}));
}

TEST_F(UnlockTest, NothingInUseShowsOnlyAMessage) {
  WriteUserFile({FreeRecord(1), DeletedRecord(), FreeRecord(3)});
  const std::string promptBefore = TrimmedText(2);
  AnswerMessage();
  UnlockUser();
  EXPECT_EQ(messages, std::vector<std::string>{"All users are currently unlocked"});
  EXPECT_EQ(TrimmedText(2), promptBefore) << "no prompt";
  EXPECT_EQ(TrimmedText(11).find("The User Management Program"), 4u) << "the main screen stays";
}

TEST_F(UnlockTest, UnreadableFileShowsTheMessageWithThePath) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  const Case cases[] = {
      {"wrong marker", {0x0A, 0x01, 0x00, 0x00}},
      {"fewer records than counted", UserFileBytes({InUseRecord(5, "x")}, 2)},
      {"missing", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RestartMachine();
    // Empty bytes stand for no file at all, so the file is removed rather than written with no
    // content.
    if (c.bytes.empty())
      std::remove(UserFile().c_str());
    else
      WriteBytes(UserFile(), c.bytes);
    AnswerMessage();
    UnlockUser();
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot read user file " + UserFile()});
  }
}

// The list reports a shortage; Unlock shows it, after the list has closed.
TEST_F(UnlockTest, NoMemoryForTheListIsShownAndChangesNothing) {
  // With no allocation left the popup menu itself cannot open, so that case needs no key. With one
  // left the menu opens, and the shortage comes when AltDigit1 starts incremental pointing.
  struct Case {
    int allocationsLeft;
    std::initializer_list<uint16_t> keys;
    const char* message;
  };
  const Case cases[] = {
      {0, {}, "Insufficient memory for popup menu"},
      {1, {AltDigit1}, "Insufficient memory for incremental menu pointing"},
  };
  const std::vector<UserRecord> records = {InUseRecord(42, "frank")};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RestartMachine();
    WriteUserFile(records);
    HeadlessFailAllocations(c.allocationsLeft);
    Type(c.keys);
    // 0xDA is the box's top left corner. This step comes after the list's keys and before the
    // answer to the message, so it sees the screen while the message waits.
    Then([] { EXPECT_NE(Character(5, 1), 0xDA) << "the list is gone before the message"; });
    AnswerMessage();
    UnlockUser();
    EXPECT_EQ(messages, std::vector<std::string>{c.message});
    EXPECT_EQ(UserFileNow(), UserFileBytes(records));
  }
}

TEST_F(UnlockTest, EscInTheListChangesNothing) {
  const std::vector<UserRecord> records = {InUseRecord(42, "frank")};
  WriteUserFile(records);
  Type({Esc});
  UnlockUser();
  EXPECT_EQ(UserFileNow(), UserFileBytes(records));
  EXPECT_EQ(TrimmedText(5).find("K&V User Management Program"), 26u);
  EXPECT_EQ(messages, std::vector<std::string>{});
}

// Row 2 names, from column 40, the user the seat under the bar held when the
// list was read, its bytes as glyphs; the frame in column 79 stays.
TEST_F(UnlockTest, ShowsWhoHoldsTheSeatUnderTheBar) {
  // Eleven bytes mixing control codes with a %s, which would not show as written if the ID were
  // used as a format string.
  const std::string hostile = "\x1b[2J%s\x07\r\n\x01\x7f";
  const std::string full = "ABCDEFGHIJKLMNOP";  // 16 bytes, no end mark
  WriteUserFile({InUseRecord(1001, "ALICE"), FreeRecord(1002), InUseRecord(1003, hostile), InUseRecord(1004, full)});
  // The prompt fills the row up to column 22, so columns 23 to 79 must look the same before and
  // after.
  const std::string before = Text(2, 23, 79);
  auto holderShows = [&](const std::string& id) {
    std::string expected = "held by " + id;
    // Columns 40 to 78 are 39 cells. Padding the expected text with blanks makes leftovers of a
    // longer ID fail the comparison.
    expected.resize(39, ' ');
    EXPECT_EQ(Text(2, 40, 78), expected);
    for (int col = 40; col <= 78; ++col) ASSERT_EQ(Attr(2, col), 0x07) << col;
    EXPECT_EQ(Text(2, 23, 39), before.substr(0, 17)) << "the prompt line up to column 39";
    EXPECT_EQ(Character(2, 79), uint8_t(before.back())) << "the frame";
  };
  Then([&] { holderShows("ALICE"); });
  Type({Down});
  Then([&] { holderShows(hostile); });
  Type({Down});
  Then([&] { holderShows(full); });
  // Going back from the 16-byte ID to the 11-byte one would leave five old characters if the rest
  // of the field were not blanked.
  Type({Up});
  Then([&] { holderShows(hostile); });
  Type({Esc});
  UnlockUser();
  EXPECT_EQ(Text(2, 23, 79), before) << "the main screen is back";
}

}  // namespace
