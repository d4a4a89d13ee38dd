// Unlock: the serial numbers in use in a pick list, with the user each one
// held shown beside it, and the chosen record's user ID cleared if it is
// still that user's.
#include "admin/UnlockUser.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "admin/OrderingNotice.h"
#include "admin/StartupPaths.h"
#include "admin/TitleScreen.h"
#include "lists/PickList.h"
#include "menus/MessageBox.h"
#include "screen/Text.h"
#include "screen/Video.h"
#include "userfile/UserFile.h"

namespace {

constexpr int16_t ListTop = 5;
constexpr int16_t ListLeft = 1;
constexpr int16_t ListRows = 16;
// Who holds the seat under the bar, on the prompt line after the prompt,
// clear of the frame in the last column.
constexpr int16_t HolderRow = 2;
constexpr int16_t HolderColumn = 40;
constexpr int16_t HolderLastColumn = LastColumn - 1;

// A user ID as text: its bytes up to the first zero, at most 16.
using IdText = char[UserIdBytes + 1];

void CopyIdText(const UserRecord& record, IdText& text) {
  std::memcpy(text, record.userId, UserIdBytes);
  text[UserIdBytes] = '\0';
}

// The serial numbers in use as "%ld" texts, in file order, the table of
// pointers to them that the pick list takes, ended by a null pointer, and the
// ID each of those seats held when the file was read.
struct InUseList {
  char texts[MaxRecordCount][20];
  const char* items[MaxRecordCount + 1];
  IdText holders[MaxRecordCount];
  int16_t count;
};

// Reads the counted records in one read; the file is closed on return. 0 or 1.
int16_t ReadInUseList(InUseList& list) {
  int16_t handle = -1;
  if (OpenUserFile(UserFilePath.c_str(), OpenReadWrite, ShareDenyWrite, &handle) != 0) return 1;
  UserRecord records[MaxRecordCount];
  const uint16_t counted = RecordCount;
  uint16_t read = 0;
  const bool whole = ReadUserRecords(handle, records, counted, &read) == 0 && read == counted;
  DosClose(handle);
  if (!whole) return 1;
  list.count = 0;
  for (uint16_t i = 0; i < read; ++i) {
    if (!RecordInUse(records[i])) continue;
    char* text = list.texts[list.count];
    std::snprintf(text, sizeof list.texts[0], "%ld", static_cast<long>(SerialValue(records[i].serial)));
    CopyIdText(records[i], list.holders[list.count]);
    list.items[list.count++] = text;
  }
  list.items[list.count] = nullptr;
  return 0;
}

// The list that is open, for the pick list's hook, which is given only an
// index; it lives only for the one PickList call of UnlockUser.
const InUseList* OpenList = nullptr;

// "held by" and the ID, its bytes shown as glyphs, over the one shown before.
void ShowHolder(int16_t index) {
  char line[HolderLastColumn - HolderColumn + 2];
  std::snprintf(line, sizeof line, "held by %s", OpenList->holders[index]);
  SetTextAttr(NormalAttr);
  FillArea(HolderRow, HolderColumn, HolderRow, HolderLastColumn, BlankCell());
  PutText(HolderRow, HolderColumn, line);
}

// Finds the record again and clears its ID only if it still holds the one
// listed: while the list was open the file was closed, and the seat may have
// been released and claimed by a workstation that is running now. The file is
// closed before any message.
void ClearUserId(const SerialNumber& serial, const IdText& listedId) {
  int16_t handle = -1;
  const int16_t found = FindSerial(UserFilePath.c_str(), serial, &handle);
  UserRecord record;
  IdText heldNow = "";
  if (found == -1 && ReadFoundRecord(handle, &record) == 0) CopyIdText(record, heldNow);
  if (std::strcmp(heldNow, listedId) != 0) {
    if (found != 1) DosClose(handle);
    ErrorBox("Cannot unlock user");
    return;
  }
  if (RewriteFoundUserId(handle, BlankUserId) != 0) ErrorBox("Cannot write user file");
}

}  // namespace

void UnlockUser() {
  InUseList list;
  if (ReadInUseList(list) != 0) {
    ErrorBox("Cannot read user file %s", UserFilePath.c_str());
    return;
  }
  if (list.count == 0) {
    ErrorBox("All users are currently unlocked");
    return;
  }
  ShowPrompt("Select user to unlock");
  ShowOrderingNotice();
  int16_t chosen = 0;
  OpenList = &list;
  const int16_t result = PickList(list.items, &chosen, ListTop, ListLeft, ShowHolder, ListRows);
  OpenList = nullptr;
  if (const char* shortage = PickListShortage(result)) ErrorBox("%s", shortage);
  if (result == PickAccepted) {
    // The text was made from the stored bytes, so it reads back to the same four.
    long value = 0;
    std::sscanf(list.items[chosen], "%ld", &value);
    ClearUserId(SerialFromValue(static_cast<int32_t>(value)), list.holders[chosen]);
  }
  ShowTitleScreen();
}
