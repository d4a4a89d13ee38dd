// The status display run whole on the headless machine against real files.
// Scripted keys are read as soon as they are typed; time passes only in the
// ticks of the script, while the display sleeps. 'x' is a key that only beeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <vector>

#include "admin/StatusDisplay.h"
#include "platform/core/Backend.h"
#include "platform/headless/Headless.h"
#include "screen/Handlers.h"
#include "screen/Video.h"
#include "support/AdminFixture.h"

using namespace admin_fixture;
using namespace headless_screen;
using namespace keys;

namespace {

constexpr uint16_t OtherKey = 0x2D78;  // x
constexpr const char* ShortBottomLine = "Press Esc to return to main menu";
constexpr const char* LongBottomLine = "Use PgUp and PgDn to view users. Press Esc when done";

// The text an entry leaves in its half of a row: "%11ld" at column 2 (43)
// and the ID padded to 15 at column 16 (57).
std::string EntryText(int32_t serial, const std::string& id) {
  char text[40];
  std::snprintf(text, sizeof text, "%11ld   %-15s", static_cast<long>(serial), id.c_str());
  return text;
}

class StatusTest : public AdminTest {
 protected:
  void Poll(std::initializer_list<uint16_t> keys) {
    for (uint16_t key : keys) HeadlessScript({headless::Key(key)});
  }
  // Esc after at least one pass, so that the file has been read.
  void RunToEsc() {
    HeadlessScript({headless::Ticks(1), headless::Key(Esc)});
    ShowStatus();
  }

  // Entry i of the page shown: the left or the right half of row 5 + i % 18.
  static std::string ShownEntry(int i) {
    const int row = 5 + i % 18;
    const int column = i < 18 ? 2 : 43;
    return Text(row, column, column + 28);
  }
  static std::vector<std::string> PageRows() {
    std::vector<std::string> rows;
    for (int row = 5; row <= 22; ++row) rows.push_back(TrimmedText(row));
    return rows;
  }
  // The page that entries first..last of serial numbers base + i, all
  // free, make.
  static std::vector<std::string> FreePage(int32_t base, int first, int last) {
    std::vector<std::string> rows(18);
    for (int i = first; i <= last; ++i) {
      std::string& row = rows[(i - first) % 18];
      const size_t column = (i - first) < 18 ? 2 : 43;
      row.resize(column, ' ');
      row += EntryText(base + i, "Inactive");
    }
    for (std::string& row : rows)
      while (!row.empty() && row.back() == ' ') row.pop_back();
    return rows;
  }
  // Row 2 as the total "Total Users: n" centred on column 39 leaves it.
  static std::string TotalRow(int n) {
    const std::string text = "Total Users: " + std::to_string(n);
    std::string row = "\xB3" + std::string(39 - text.size() / 2 - 1, ' ') + text;
    row.resize(79, ' ');
    return row + "\xB3";
  }
  size_t Beeps() const { return HeadlessBeeps().size(); }
};

TEST_F(StatusTest, EmptyFileShowsTheFrameHeadingsAndNoEntries) {
  WriteUserFile({});
  Poll({PgUp, PgDn});
  RunToEsc();

  EXPECT_EQ(Character(0, 0), 0xDA);
  EXPECT_EQ(Character(3, 79), 0xD9);
  EXPECT_EQ(Attr(0, 0), NormalAttr >> 8);
  EXPECT_EQ(Text(1, 25, 53), "K&V REPORT WRITER USER STATUS");
  EXPECT_EQ(Attr(1, 25), BrightAttr >> 8);
  EXPECT_EQ(TrimmedText(2), TotalRow(0));
  EXPECT_EQ(Text(2, 32, 45), "Total Users: 0");
  EXPECT_EQ(Attr(2, 32), BrightAttr >> 8);
  EXPECT_EQ(Character(2, 79), 0xB3) << "only columns 1 to 78 of the total line are blanked";
  EXPECT_EQ(TrimmedText(4), "Serial Number   User ID                  Serial Number   User ID");
  for (int column : {0, 12, 16, 22, 41, 57, 63}) EXPECT_EQ(Attr(4, column), UnderlineAttr >> 8);
  EXPECT_EQ(Attr(4, 13), NormalAttr >> 8) << "the blanks between headings";
  EXPECT_EQ(PageRows(), std::vector<std::string>(18));
  EXPECT_EQ(TrimmedText(23), "");
  EXPECT_EQ(TrimmedText(24), ShortBottomLine);
  EXPECT_EQ(Attr(24, 0), NormalAttr >> 8);
  EXPECT_EQ(Beeps(), 2u) << "PgUp and PgDn have no page to go to";
}

TEST_F(StatusTest, ListsFreeAndInUseRecordsButNotDeletedOnes) {
  WriteUserFile({FreeRecord(1000), DeletedRecord(), InUseRecord(1002, "alice"), InUseRecord(INT32_MIN, "bob"),
                 InUseRecord(0x01020304, "ABCDEFGHIJKLMNOP"), InUseRecord(7, "x\xB3y")});
  RunToEsc();

  EXPECT_EQ(TrimmedText(2), TotalRow(5));
  EXPECT_EQ(ShownEntry(0), EntryText(1000, "Inactive"));
  EXPECT_EQ(ShownEntry(1), EntryText(1002, "alice"));
  EXPECT_EQ(ShownEntry(2), EntryText(INT32_MIN, "bob"));
  EXPECT_EQ(ShownEntry(2).substr(0, 11), "-2147483648");
  // All sixteen characters of a full ID, and nothing from past the field.
  EXPECT_EQ(TrimmedText(8), "     16909060   ABCDEFGHIJKLMNOP");
  EXPECT_EQ(ShownEntry(4), EntryText(7, "x\xB3y")) << "ID bytes go into cells as they are";
  EXPECT_EQ(TrimmedText(10), "");
  for (int column : {2, 12, 16, 30}) EXPECT_EQ(Attr(6, column), BrightAttr >> 8);
  EXPECT_EQ(HeadlessBeeps().size(), 0u);
}

// The bottom line, the total and paging at the page boundary.
TEST_F(StatusTest, PagesHoldThirtySixEntries) {
  struct Case {
    int entries;
    const char* bottomLine;
    size_t pages;
  };
  for (const Case& c : {Case{36, ShortBottomLine, 1}, Case{37, LongBottomLine, 2}, Case{73, LongBottomLine, 3}}) {
    SCOPED_TRACE(c.entries);
    RestartMachine();
    WriteUserFile(FreeRecords(1, c.entries));
    std::vector<std::vector<std::string>> pages;
    auto notePage = [&] { pages.push_back(PageRows()); };
    // Down every page and one beyond, then back up to the first and one beyond.
    for (size_t i = 0; i < c.pages; ++i) {
      Poll({i == 0 ? OtherKey : PgDn});
      Then(notePage);
    }
    Poll({PgDn});
    Then(notePage);
    for (size_t i = 1; i < c.pages; ++i) Poll({PgUp});
    Then(notePage);
    Poll({PgUp});
    RunToEsc();

    ASSERT_EQ(pages.size(), c.pages + 2);
    for (size_t page = 0; page < c.pages; ++page) {
      const int first = int(page) * 36;
      const int last = std::min(first + 35, c.entries - 1);
      EXPECT_EQ(pages[page], FreePage(1, first, last)) << "page " << page;
    }
    EXPECT_EQ(pages[c.pages], pages[c.pages - 1]) << "PgDn on the last page";
    EXPECT_EQ(pages[c.pages + 1], pages[0]) << "back on the first page";
    EXPECT_EQ(TrimmedText(24), c.bottomLine);
    EXPECT_EQ(Beeps(), 3u) << "the key that only counts a pass, PgDn on the last page, PgUp on the first";
  }
}

TEST_F(StatusTest, SecondPageStartsWithOneEntryInTheLeftColumn) {
  WriteUserFile(FreeRecords(500, 37));
  Poll({PgDn});
  RunToEsc();
  std::vector<std::string> expected(18);
  expected[0] = "  " + EntryText(536, "Inactive");
  expected[0].erase(expected[0].find_last_not_of(' ') + 1);
  EXPECT_EQ(PageRows(), expected);
}

// Records beyond the count are listed (the listing reads to the end of the
// file); past 255 listed records the table is full, and the total counts
// the 255 it holds. A piece of a record at the end is not a record.
TEST_F(StatusTest, ReadsToTheEndOfTheFileButListsAtMost255) {
  std::vector<UserRecord> records = FreeRecords(1, 255);
  records.insert(records.begin() + 3, DeletedRecord());
  std::vector<UserRecord> beyond = FreeRecords(1000, 44);
  records.insert(records.end(), beyond.begin(), beyond.end());
  std::vector<uint8_t> bytes = UserFileBytes(records, 255);
  bytes.insert(bytes.end(), 10, 0x41);
  WriteBytes(UserFile(), bytes);
  for (int page = 1; page <= 7; ++page) Poll({PgDn});
  RunToEsc();
  EXPECT_EQ(TrimmedText(2), TotalRow(255));
  EXPECT_EQ(Text(2, 31, 46), "Total Users: 255");
  // Entries 252 to 254: serial numbers 253, 254, 255; the 256th listable
  // record (1000) is left out.
  std::vector<std::string> lastPage = FreePage(1, 252, 254);
  EXPECT_EQ(PageRows(), lastPage);

  WriteUserFile(FreeRecords(1, 2), 1);  // count 1, two records present
  RunToEsc();
  EXPECT_EQ(TrimmedText(2), TotalRow(2));
}

// The file is read at once and again when three seconds of the clock have
// turned, however many keys come meanwhile (a key held down, six a second);
// a re-read that finds the page start past the last entry goes back to the
// first page, and the bottom line follows the new count.
TEST_F(StatusTest, RereadsEveryThreeSecondsWhateverKeysCome) {
  WriteUserFile(FreeRecords(1, 40));
  std::vector<std::vector<std::string>> pages;
  std::vector<std::string> bottomLines;
  auto note = [&] {
    pages.push_back(PageRows());
    bottomLines.push_back(TrimmedText(24));
  };
  Poll({PgDn});  // read, second page
  Then([&] {
    note();
    WriteUserFile({InUseRecord(1, "carol"), FreeRecord(2)});
  });
  for (int i = 0; i < 16; ++i) HeadlessScript({headless::Ticks(3), headless::Key(OtherKey)});
  Then(note);  // 48 ticks: 2.7 s
  HeadlessScript({headless::Ticks(6)});
  Then(note);  // 54 ticks: still short of the third turn of the second
  HeadlessScript({headless::Ticks(2)});
  Then(note);  // read again
  RunToEsc();

  ASSERT_EQ(pages.size(), 4u);
  EXPECT_EQ(pages[0], FreePage(1, 36, 39));
  EXPECT_EQ(pages[1], pages[0]);
  EXPECT_EQ(pages[2], pages[0]);
  std::vector<std::string> changed(18);
  changed[0] = "  " + EntryText(1, "carol");
  changed[1] = "  " + EntryText(2, "Inactive");
  for (int i : {0, 1}) changed[i].erase(changed[i].find_last_not_of(' ') + 1);
  EXPECT_EQ(pages[3], changed);
  EXPECT_EQ(bottomLines, (std::vector<std::string>{LongBottomLine, LongBottomLine, LongBottomLine, ShortBottomLine}));
  EXPECT_EQ(TrimmedText(2), TotalRow(2));
  EXPECT_EQ(Beeps(), 16u);
}

TEST_F(StatusTest, KeysAreAnsweredWithoutWaitingForTheClock) {
  WriteUserFile(FreeRecords(1, 40));
  Poll({PgDn, PgUp, PgDn, OtherKey, Esc});
  ShowStatus();
  EXPECT_EQ(HeadlessWaits(), 0u);
  EXPECT_EQ(PageRows(), FreePage(1, 36, 39));
  EXPECT_EQ(Beeps(), 1u);
}

TEST_F(StatusTest, HelpKeyShowsHelpAndRereadsAtOnce) {
  WriteUserFile({FreeRecord(1)});
  std::string helpTitle;
  Poll({F1});
  Then([&] {
    helpTitle = TrimmedText(0);
    WriteUserFile({InUseRecord(1, "dave")});
  });
  Poll({Esc});  // leaves the help screen
  Poll({OtherKey});
  std::string afterHelp;
  Then([&] { afterHelp = ShownEntry(0); });
  RunToEsc();
  EXPECT_EQ(helpTitle, std::string(25, ' ') + "User Management Menu Options");
  EXPECT_EQ(afterHelp, EntryText(1, "dave")) << "read and drawn in the first pass after the help screen";
  EXPECT_EQ(TrimmedText(1).find("K&V REPORT WRITER USER STATUS"), 25u) << "the status screen is back";
}

TEST_F(StatusTest, CtrlBreakLeavesLikeEscOnce) {
  WriteUserFile({FreeRecord(1)});
  InstallBreakHandler();
  HeadlessScript({headless::Break(), headless::Ticks(100)});
  ShowStatus();  // returns at the next pass, though no key is scripted
  EXPECT_EQ(ShownEntry(0), EntryText(1, "Inactive"));
  EXPECT_EQ(HeadlessWaits(), 0u) << "a break taken in by the poll did not end the wait before it began";

  // The next display runs until its own Esc.
  Poll({OtherKey});
  std::string shown;
  Then([&] { shown = ShownEntry(0); });
  RunToEsc();
  EXPECT_EQ(shown, EntryText(1, "Inactive"));
}

TEST_F(StatusTest, CtrlBreakFromBeforeTheDisplayDoesNotEndIt) {
  WriteUserFile({FreeRecord(1)});
  InstallBreakHandler();
  HostCtrlBreak();  // at the menu, say
  Poll({OtherKey});
  std::string shown;
  Then([&] { shown = ShownEntry(0); });
  RunToEsc();
  EXPECT_EQ(shown, EntryText(1, "Inactive"));
  EXPECT_EQ(Beeps(), 1u) << "the other key was read";
}

TEST_F(StatusTest, UnreadableFileEndsTheDisplayWithAMessage) {
  WriteBytes(UserFile(), {0x01, 0x0B, 0, 0});
  Poll({OtherKey});
  AnswerMessage();
  ShowStatus();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot read user file " + UserFile()});

  // The same at a later re-read: the listing stays until the message.
  messages.clear();
  WriteUserFile({FreeRecord(1)});
  Poll({OtherKey});
  Then([&] { WriteUserFile(FreeRecords(1, 256)); });  // a count of 256 is refused
  HeadlessScript({headless::Ticks(60)});
  AnswerMessage();
  ShowStatus();
  EXPECT_EQ(messages, std::vector<std::string>{"Cannot read user file " + UserFile()});
  EXPECT_EQ(ShownEntry(0), EntryText(1, "Inactive"));
}

}  // namespace
