// summary: the seats of the file in numbers, for monitoring.
#include <cstdio>
#include <filesystem>

#include "Json.h"
#include "SafeText.h"
#include "Station.h"

namespace {

struct Gauge {
  const char* name;
  const char* help;
};

constexpr Gauge SoundGauge = {"kvusers_file_sound", "1 when kvusers can use the user control file, else 0."};
constexpr Gauge CountGauges[] = {
    {"kvusers_seats", "Seats installed: the counted records that are not deleted."},
    {"kvusers_seats_in_use", "Seats in use by a workstation."},
    {"kvusers_seats_free", "Seats free."},
    {"kvusers_records_deleted", "Counted records marked deleted."},
};

// A label value of the text exposition format: backslash, quote and line
// feed escaped.
std::string LabelValue(const std::string& text) {
  std::string escaped;
  for (const char c : ShownPlain(text)) escaped += c == '\\' ? "\\\\" : c == '"' ? "\\\"" : std::string(1, c);
  return escaped;
}

void PrintGauge(const Gauge& gauge, const std::string& label, unsigned value) {
  std::printf("# HELP %s %s\n# TYPE %s gauge\n%s{file=\"%s\"} %u\n", gauge.name, gauge.help, gauge.name, gauge.name,
              label.c_str(), value);
}

// The counts as gauges for a monitoring system's text file collector. A file
// that cannot be used still gives its gauge of 0, and the status stays 0, so
// that a job replacing the collector's file never leaves an older, sound one.
int PrintPrometheus(const std::string& path) {
  const std::string label = LabelValue(std::filesystem::absolute(path).lexically_normal().string());
  FileImage image;
  std::string fault = ReadFileImage(path, &image);
  if (fault.empty() && !FileFault(image).empty()) fault = path + " " + FileFault(image);
  PrintGauge(SoundGauge, label, fault.empty() ? 1 : 0);
  if (!fault.empty()) {
    Fail("summary", fault);
    return ExitOk;
  }
  const SeatCounts counts = CountSeats(image);
  const unsigned values[] = {counts.Seats(), counts.inUse, counts.free, counts.deleted};
  for (size_t i = 0; i < std::size(CountGauges); ++i) PrintGauge(CountGauges[i], label, values[i]);
  return ExitOk;
}

}  // namespace

int RunSummary(const Arguments& args) {
  const bool json = args.Has("--json");
  if (json && args.Has("--prometheus")) return Fail("summary", "--json and --prometheus exclude each other", ExitUsage);
  if (args.Has("--prometheus")) return PrintPrometheus(args[0]);
  FileImage image;
  const std::string error = ReadFileImage(args[0], &image);
  // Which of check's outcomes it met, though summary exits 1 for both.
  if (!error.empty()) return Fail("summary", "could not be checked: " + error);
  const std::string fault = FileFault(image);
  if (!fault.empty()) return Fail("summary", "findings: " + args[0] + " " + fault + " (kvstation check lists them)");

  // Seats are the counted records that are not deleted; records beyond the
  // count are no seats, since the workstations never look at them.
  const size_t count = CountOf(image.header);
  const SeatCounts counts = CountSeats(image);
  const unsigned free = counts.free, inUse = counts.inUse, deleted = counts.deleted;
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
