// Changes to the user control file that are made whole or not at all: a
// write cut short by a full disk, a quota or a failing device leaves the
// file as it was, not with a partial record or a record beyond the count.
#include <cstddef>

#include "userfile/UserFile.h"

namespace {

bool Put(int16_t handle, int32_t at, const void* bytes, size_t length) {
  int32_t position = 0;
  return DosSeek(handle, at, SeekStart, &position) == DosOk && WriteExactly(handle, bytes, length) == 0;
}

// Writes back what before holds of the change's bytes, and cuts off what
// the change appended after the file's end. A write of no bytes sets the
// file's end at the position, as DOS does.
bool PutBack(int16_t handle, const UserFileImage& before, const FileChange& change) {
  const auto* old = reinterpret_cast<const uint8_t*>(&before.header);
  const int32_t end = change.at + change.length;
  const int32_t kept = end < before.bytes ? end : before.bytes;
  bool putBack = kept <= change.at || Put(handle, change.at, old + change.at, size_t(kept - change.at));
  if (end > before.bytes && before.endsFile) {
    int32_t position = 0;
    uint16_t written = 0;
    putBack = DosSeek(handle, before.bytes, SeekStart, &position) == DosOk &&
              DosWrite(handle, old, 0, &written) == DosOk && putBack;
  }
  return putBack;
}

}  // namespace

int16_t CommitChanges(int16_t handle, const UserFileImage& before, const FileChange* changes, uint16_t count) {
  uint16_t made = 0;
  bool written = true;
  while (written && made < count) {
    written = Put(handle, changes[made].at, changes[made].bytes, changes[made].length);
    ++made;  // a failed write may have changed part of its bytes
  }
  if (written && DosCommit(handle) == DosOk) return 0;
  // Last change first: the count goes back before the records it counted.
  // The reason given is the failure's, not that of any trouble undoing it.
  const int reason = HostLastError();
  while (made > 0) PutBack(handle, before, changes[--made]);
  DosCommit(handle);
  HostNoteError(reason);
  return 1;
}
