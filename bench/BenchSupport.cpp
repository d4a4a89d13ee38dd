/*
 * Sets the stage on which the benchmarks run kvusers and reads back what it cost. A benchmark
 * takes a scratch directory, installs a copy of the program there and writes the user file beside
 * it. CostOf gives totals since the process began, so a wait is measured by calling it before and
 * after and subtracting. An unwritable user file or an unreadable stat throws, while an unusable
 * environment setting quietly gives way to the default.
 */
#include "BenchSupport.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {

ScratchDir BenchScratch() {
  const char* place = std::getenv("KV_BENCH_DIR");
  if (place && *place) return ScratchDir("kvbench", place);
  return ScratchDir("kvbench");
}

std::vector<UserRecord> Records(int32_t first, int n, int inUse) {
  std::vector<UserRecord> records(size_t(n), UserRecord{});
  for (int i = 0; i < n; ++i) {
    records[size_t(i)].serial = SerialFromValue(first + i);
    // Records from index inUse on keep the user ID of a fresh UserRecord.
    if (i < inUse) std::snprintf(reinterpret_cast<char*>(records[size_t(i)].userId), UserIdBytes, "USER%03d", i + 1);
  }
  return records;
}

void WriteUserFile(const std::string& path, const std::vector<UserRecord>& records) {
  const auto count = uint16_t(records.size());
  // The count goes low byte first: 255 records give FF 00, 300 give 2C 01. It has 16 bits, so it
  // would wrap above 65535.
  const uint8_t head[4] = {UserFileMarker[0], UserFileMarker[1], uint8_t(count), uint8_t(count >> 8)};
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(head), sizeof head);
  file.write(reinterpret_cast<const char*>(records.data()), std::streamsize(records.size() * sizeof(UserRecord)));
  // Flushing before the test brings a failed buffered write, such as on a full disk, to light
  // here; the destructor would swallow it.
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

std::string BuiltProgram(const char* name) { return std::string(KV_BUILD_DIR) + "/" + name; }

Installation::Installation(const std::string& root) {
  const std::string directory = root + "/prog";
  std::filesystem::create_directories(directory);
  program = directory + "/kvusers";
  userFile = directory + "/KVUSERS.DAT";
  std::filesystem::copy_file(BuiltProgram("kvusers"), program, std::filesystem::copy_options::overwrite_existing);
}

ProcessCost CostOf(pid_t pid) {
  ProcessCost cost;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::ifstream statFile(proc + "/stat");
  std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
  // The fields after the command name, which is in parentheses and may hold blanks.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) throw std::runtime_error("cannot read " + proc + "/stat");
  // Skips the parenthesis and the blank after it, so the first word read is field 3.
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int number = 3; fields >> field; ++number) {  // field 3 is the state
    if (number == 14) utime = std::stoull(field);
    if (number == 15) {
      stime = std::stoull(field);
      break;
    }
  }
  // Clock ticks to seconds: at 100 ticks a second, 250 ticks are 2.5 s.
  cost.cpuSeconds = double(utime + stime) / double(sysconf(_SC_CLK_TCK));

  std::ifstream schedstat(proc + "/schedstat");
  unsigned long long runNs = 0;
  if (schedstat >> runNs) cost.runSeconds = double(runNs) / 1e9;

  std::ifstream status(proc + "/status");
  // Matching at the start of the line keeps out nonvoluntary_ctxt_switches, which contains the
  // same words.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) cost.wakeups = std::stol(line.substr(line.find(':') + 1));
  return cost;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double BenchSeconds(double fallback) {
  const char* text = std::getenv("BENCH_SECONDS");
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  double seconds = std::strtod(text, &end);
  // The whole text must be a number above zero: "2.5" is taken, while "30s", "0" and "-1" give
  // fallback.
  return *end == '\0' && seconds > 0 ? seconds : fallback;
}

void PrintFigure(const std::string& label, const std::string& value, const std::string& plain,
                 const std::string& detail) {
  std::printf("  %s: %s\n", label.c_str(), value.c_str());
  if (!detail.empty()) std::printf("      %s\n", detail.c_str());
  std::printf("    plain way: %s\n", plain.c_str());
  std::fflush(stdout);
}

std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

}  // namespace bench
