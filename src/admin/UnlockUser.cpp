// Unlock: the serial numbers in use in a pick list, and the chosen record's
// user ID cleared.
#include "admin/UnlockUser.h"

#include <cstdint>
#include <cstdio>

#include "admin/MainScreen.h"
#include "admin/OrderingNotice.h"
#include "admin/StartupPaths.h"
#include "lists/PickList.h"
#include "menus/MessageBox.h"
#include "screen/Text.h"
#include "userfile/UserFile.h"

namespace {

constexpr int16_t ListTop = 5;
constexpr int16_t ListLeft = 1;
constexpr int16_t ListRows = 16;
constexpr int16_t NoContext = -1;

// The serial numbers in use as "%ld" texts, in file order, and the table of
// pointers to them that the pick list takes, ended by a null pointer.
struct InUseList {
  char texts[MaxRecordCount][20];
  const char* items[MaxRecordCount + 1];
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
    list.items[list.count++] = text;
  }
  list.items[list.count] = nullptr;
  return 0;
}

// Finds the record again (another workstation may have changed the file
// while the list was open) and clears whatever ID it holds now. The file is
// closed before any message.
void ClearUserId(const SerialNumber& serial) {
  int16_t handle = -1;
  const int16_t found = FindSerial(UserFilePath.c_str(), serial, &handle);
  if (found != -1) {
    if (found == 0) DosClose(handle);
    ErrorBox("Cannot unlock user");
    return;
  }
  uint16_t transferred = 0;
  bool written = SeekToFoundRecord(handle) == 0 &&
                 DosWrite(handle, BlankUserId, UserIdBytes, &transferred) == DosOk && transferred == UserIdBytes;
  written = DosClose(handle) == DosOk && written;
  if (!written) ErrorBox("Cannot write user file");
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
  if (PickList(list.items, &chosen, NoContext, ListTop, ListLeft, nullptr, nullptr, ListRows) == 0) {
    // The text was made from the stored bytes, so it reads back to the same four.
    long value = 0;
    std::sscanf(list.items[chosen], "%ld", &value);
    ClearUserId(SerialFromValue(static_cast<int32_t>(value)));
  }
  ShowTitleScreen();
}
