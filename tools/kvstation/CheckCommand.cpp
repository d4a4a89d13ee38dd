// check: what in the file would surprise the program or the workstations,
// one finding a line, or as JSON with a code for each. It only reads.
#include <cstdio>

#include "Json.h"
#include "Station.h"

namespace {

void PrintJson(const std::string& error, const std::vector<FileFinding>& found) {
  JsonWriter json;
  json.BeginObject().Key("checked").Bool(error.empty()).Key("error").String(error);
  json.Key("findings").BeginArray();
  for (const FileFinding& finding : found) {
    json.BeginObject().Key("code").String(finding.code).Key("message").String(finding.message).EndObject();
  }
  json.EndArray().EndObject();
  std::puts(json.Text().c_str());
}

}  // namespace

int RunCheck(const Arguments& args) {
  FileImage image;
  const std::string error = ReadFileImage(args[0], &image);
  const std::vector<FileFinding> found = error.empty() ? FileFindings(image) : std::vector<FileFinding>{};
  if (args.Has("--json")) {
    PrintJson(error, found);
  } else {
    for (const FileFinding& finding : found) std::puts(finding.message.c_str());
  }
  if (!error.empty()) return Fail("check", error, ExitUnchecked);
  return found.empty() ? ExitOk : ExitFailed;
}
