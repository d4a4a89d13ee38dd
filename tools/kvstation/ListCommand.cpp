// list: the head and every record up to the end of the file, for people
// and for tests, or as JSON for scripts.
#include <cstdio>

#include "Json.h"
#include "Station.h"

namespace {

constexpr const char* StateNames[] = {"free", "in use", "deleted"};
constexpr const char* StateKeys[] = {"free", "in_use", "deleted"};

void PrintText(const FileImage& image) {
  const unsigned count = CountOf(image.header);
  std::printf("head %02X %02X count %u\n", image.header.marker[0], image.header.marker[1], count);
  for (size_t i = 0; i < image.records.size(); ++i) {
    const UserRecord& record = image.records[i];
    std::printf("%zu\t%ld\t%s\t%s%s\n", i, static_cast<long>(SerialValue(record.serial)),
                StateNames[static_cast<int>(StateOfRecord(record))], ShownUserId(record.userId).c_str(),
                i >= count ? "\t(beyond the count)" : "");
  }
}

void PrintJson(const FileImage& image) {
  const unsigned count = CountOf(image.header);
  JsonWriter json;
  json.BeginObject().Key("head").BeginObject();
  json.Key("marker_valid").Bool(MarkerValid(image.header)).Key("count").Number(count).EndObject();
  json.Key("records").BeginArray();
  for (size_t i = 0; i < image.records.size(); ++i) {
    const UserRecord& record = image.records[i];
    json.BeginObject().Key("index").Number(static_cast<int64_t>(i));
    json.Key("serial").Number(SerialValue(record.serial));
    json.Key("state").String(StateKeys[static_cast<int>(StateOfRecord(record))]);
    AddUserId(json, record.userId);
    json.Key("beyond_count").Bool(i >= count).EndObject();
  }
  json.EndArray().EndObject();
  std::puts(json.Text().c_str());
}

}  // namespace

int RunList(const Arguments& args) {
  const bool json = args.Has("--json");
  FileImage image;
  const std::string error = ReadFileImage(args[0], &image);
  if (!error.empty()) return Fail("list", error);
  if (image.headBytes < UserFileHeaderBytes) return Fail("list", args[0] + " " + FileFault(image));

  json ? PrintJson(image) : PrintText(image);
  const std::string fault = FileFault(image);
  return fault.empty() ? ExitOk : Fail("list", args[0] + " " + fault);
}
