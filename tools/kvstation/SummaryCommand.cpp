// summary: the seats of the file in numbers, for monitoring.
#include <cstdio>

#include "Json.h"
#include "Station.h"

int RunSummary(const Arguments& args) {
  const bool json = args.Has("--json");
  FileImage image;
  const std::string error = ReadFileImage(args[0], &image);
  if (!error.empty()) return Fail("summary", error);
  const std::string fault = FileFault(image);
  if (!fault.empty()) return Fail("summary", args[0] + " " + fault + " (kvstation check tells more)");

  // Seats are the counted records that are not deleted; records beyond the
  // count are no seats, since the workstations never look at them.
  const size_t count = CountOf(image.header);
  unsigned states[3] = {};
  for (size_t i = 0; i < count; ++i) ++states[static_cast<int>(StateOfRecord(image.records[i]))];
  const unsigned free = states[static_cast<int>(RecordState::Free)];
  const unsigned inUse = states[static_cast<int>(RecordState::InUse)];
  const unsigned deleted = states[static_cast<int>(RecordState::Deleted)];
  const size_t beyond = image.records.size() - count;

  if (!json) {
    std::printf("seats=%u in_use=%u free=%u deleted=%u beyond_count=%zu\n", free + inUse, inUse, free, deleted, beyond);
    return ExitOk;
  }
  JsonWriter out;
  out.BeginObject().Key("seats").Number(free + inUse).Key("in_use").Number(inUse).Key("free").Number(free);
  out.Key("deleted").Number(deleted).Key("beyond_count").Number(static_cast<int64_t>(beyond));
  out.Key("users").BeginArray();
  for (size_t i = 0; i < count; ++i) {
    const UserRecord& record = image.records[i];
    if (!RecordInUse(record)) continue;
    out.BeginObject().Key("index").Number(static_cast<int64_t>(i)).Key("serial").Number(SerialValue(record.serial));
    AddUserId(out, record.userId);
    out.EndObject();
  }
  out.EndArray().EndObject();
  std::puts(out.Text().c_str());
  return ExitOk;
}
