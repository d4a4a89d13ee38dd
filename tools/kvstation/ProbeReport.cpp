// What a probe did and found, for people and as JSON.
#include <unistd.h>

#include <cstdio>

#include "Json.h"
#include "Probe.h"

bool ProbeCoherent(const ProbeFindings& found) { return found.staleReads == 0 && found.lostLocks == 0; }

void PrintProbeText(const std::string& file, uint32_t seconds, const std::string& host, const ProbeFindings& found) {
  std::printf("probe of %s for %u s on %s, process %d\n", file.c_str(), seconds, host.c_str(), int(getpid()));
  std::printf("opens denying write: %ld wrote, %ld refused by another probe's hold\n", found.increments, found.refused);
  std::printf("opens denying nothing: %ld read\n", found.reads);
  std::printf("other probes seen: %zu\n", found.others.size());
  for (const auto& [token, other] : found.others)
    std::printf("  %s, process %u: %u opens denying write\n", other.host.c_str(), other.pid, other.count);
  std::printf("stale reads: %ld\n", found.staleReads);
  std::printf("lost locks: %ld\n", found.lostLocks);
  if (!ProbeCoherent(found)) {
    std::puts(
        "result: NOT coherent: an open read what an earlier close had already replaced, or the file changed while"
        " held denying write; do not share the user control file on this file system as it is set up");
  } else if (found.others.empty()) {
    std::puts("result: nothing lost, but no other probe was seen: run probe on another machine at the same time");
  } else {
    std::puts("result: coherent: every open read what the last close wrote, and each hold kept the others out");
  }
}

void PrintProbeJson(const std::string& file, uint32_t seconds, const std::string& host, const ProbeFindings& found) {
  JsonWriter json;
  json.BeginObject().Key("file").String(file).Key("seconds").Number(seconds);
  json.Key("host").String(host).Key("pid").Number(getpid());
  json.Key("deny_write_opens").Number(found.increments).Key("refused").Number(found.refused);
  json.Key("deny_none_reads").Number(found.reads);
  json.Key("others").BeginArray();
  for (const auto& [token, other] : found.others) {
    json.BeginObject().Key("host").String(other.host).Key("pid").Number(other.pid);
    json.Key("deny_write_opens").Number(other.count).EndObject();
  }
  json.EndArray();
  json.Key("stale_reads").Number(found.staleReads).Key("lost_locks").Number(found.lostLocks);
  json.Key("coherent").Bool(ProbeCoherent(found)).EndObject();
  std::puts(json.Text().c_str());
}
