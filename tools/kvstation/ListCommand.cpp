// list: the head and every record up to the end of the file, for people
// and for tests.
#include <cstdio>

#include "Station.h"

namespace {

constexpr const char* StateNames[] = {"free", "in use", "deleted"};

// The ID up to its first NUL; bytes outside printable ASCII, and the
// backslash itself, as \xNN.
std::string ShownUserId(const uint8_t* id) {
  std::string shown;
  for (uint16_t i = 0; i < UserIdBytes && id[i] != 0; ++i) {
    if (id[i] >= 0x20 && id[i] < 0x7F && id[i] != '\\') {
      shown += static_cast<char>(id[i]);
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", id[i]);
      shown += escaped;
    }
  }
  return shown;
}

}  // namespace

int RunList(const Arguments& args) {
  int16_t handle = -1;
  const uint16_t opened = DosOpen(DosPathOf(args[0]).c_str(), OpenRead | ShareDenyNone, &handle);
  if (opened != DosOk) return Fail("list", "cannot open " + args[0] + ": " + DosErrorText(opened));

  UserFileHeader header{};
  uint16_t transferred = 0;
  if (DosRead(handle, &header, sizeof header, &transferred) != DosOk || transferred != sizeof header) {
    DosClose(handle);
    return Fail("list", args[0] + " is shorter than a head");
  }
  const unsigned count = header.count[0] | header.count[1] << 8;
  std::printf("head %02X %02X count %u\n", header.marker[0], header.marker[1], count);

  // Records up to the end of the file, as the status listing reads them.
  static UserRecord records[MaxRecordsPerRead];
  unsigned index = 0;
  for (uint16_t got = 0;; index += got) {
    if (ReadUserRecords(handle, records, MaxRecordsPerRead, &got) != 0 || got == 0) break;
    for (uint16_t i = 0; i < got; ++i) {
      const UserRecord& record = records[i];
      std::printf("%u\t%ld\t%s\t%s%s\n", index + i, static_cast<long>(SerialValue(record.serial)),
                  StateNames[static_cast<int>(StateOfRecord(record))], ShownUserId(record.userId).c_str(),
                  index + i >= count ? "\t(beyond the count)" : "");
    }
  }
  DosClose(handle);

  const bool validHead = header.marker[0] == UserFileMarker[0] && header.marker[1] == UserFileMarker[1] &&
                         count <= MaxRecordCount;
  if (!validHead) return Fail("list", args[0] + " has an invalid head");
  if (index < count) return Fail("list", args[0] + " holds fewer records than its count");
  return ExitOk;
}
