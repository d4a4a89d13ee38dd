// check: what in the file would surprise the program or the workstations,
// one finding a line. It only reads.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "Station.h"

namespace {

template <typename... Values>
std::string Format(const char* format, Values... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

// Groups of more than one record sharing a key, each as its records' indexes,
// in the order of their first record.
template <typename Key>
std::vector<std::vector<size_t>> Repeated(const std::map<Key, std::vector<size_t>>& groups) {
  std::vector<std::vector<size_t>> repeated;
  for (const auto& [key, indexes] : groups) {
    if (indexes.size() > 1) repeated.push_back(indexes);
  }
  std::sort(repeated.begin(), repeated.end());
  return repeated;
}

std::string Joined(const std::vector<size_t>& indexes, const std::vector<UserRecord>* serialsOf = nullptr) {
  std::string joined;
  for (const size_t i : indexes) {
    if (!joined.empty()) joined += ", ";
    joined += serialsOf ? std::to_string(SerialValue((*serialsOf)[i].serial)) : std::to_string(i);
  }
  return joined;
}

std::vector<std::string> HeadFindings(const FileImage& image) {
  std::vector<std::string> found;
  const unsigned count = CountOf(image.header);
  const size_t present = image.records.size();
  if (count > MaxRecordCount) found.push_back(Format("count %u is above 255", count));
  if (present < count) found.push_back(Format("fewer records than counted: %zu of %u", present, count));
  if (image.partialBytes > 0) {
    found.push_back(Format("partial record: %u bytes at record %zu", unsigned{image.partialBytes}, present));
  }
  if (present > count) found.push_back(Format("records beyond the count: %zu, from record %u", present - count, count));
  return found;
}

// Every whole record counts here, also those beyond the count: the status
// listing shows them all.
std::vector<std::string> RecordFindings(const std::vector<UserRecord>& records) {
  std::vector<std::string> found;
  std::map<int32_t, std::vector<size_t>> bySerial;
  std::map<std::string, std::vector<size_t>> byUser;
  for (size_t i = 0; i < records.size(); ++i) {
    const UserRecord& record = records[i];
    if (!RecordDeleted(record)) bySerial[SerialValue(record.serial)].push_back(i);
    if (RecordInUse(record)) byUser[ShownUserId(record.userId)].push_back(i);
  }
  for (const auto& indexes : Repeated(bySerial)) {
    found.push_back("serial " + std::to_string(SerialValue(records[indexes[0]].serial)) + " listed " +
                    std::to_string(indexes.size()) + " times: records " + Joined(indexes));
  }
  for (size_t i = 0; i < records.size(); ++i) {
    const UserRecord& record = records[i];
    if (SerialValue(record.serial) == 0 && std::memcmp(record.userId, DeletedUserId, UserIdBytes) != 0) {
      found.push_back(Format("record %zu: serial 0 but not marked deleted (user ID %s)", i,
                             UserIdHex(record.userId).c_str()));
    }
  }
  for (const auto& indexes : Repeated(byUser)) {
    found.push_back("user ID \"" + ShownUserId(records[indexes[0]].userId) + "\" holds " +
                    std::to_string(indexes.size()) + " seats: serials " + Joined(indexes, &records));
  }
  return found;
}

std::vector<std::string> Findings(const FileImage& image) {
  if (image.headBytes < UserFileHeaderBytes) {
    return {Format("invalid head: the file is %u bytes long", unsigned{image.headBytes})};
  }
  // Nothing after a wrong marker can be taken for this file's format.
  if (!MarkerValid(image.header)) {
    return {Format("invalid head: marker %02X %02X instead of 01 0A", image.header.marker[0], image.header.marker[1])};
  }
  std::vector<std::string> found = HeadFindings(image);
  const std::vector<std::string> records = RecordFindings(image.records);
  found.insert(found.end(), records.begin(), records.end());
  return found;
}

}  // namespace

int RunCheck(const Arguments& args) {
  FileImage image;
  const std::string error = ReadFileImage(args[0], &image);
  if (!error.empty()) return Fail("check", error);
  const std::vector<std::string> found = Findings(image);
  for (const std::string& finding : found) std::puts(finding.c_str());
  return found.empty() ? ExitOk : ExitFailed;
}
