// probe's scratch file: a table of counters, one for each probe running
// against it, each raised only by its own probe under a deny-write open.
// Every open must read each counter as its probe's last close left it.
#pragma once
#include <cstdint>
#include <map>
#include <string>

constexpr char ProbeMagic[8] = {'K', 'V', 'P', 'R', 'O', 'B', 'E', '1'};
constexpr int ProbeSlots = 32;

struct ProbeSlot {
  uint64_t token;  // the probe's own random number; 0 for a free slot
  uint32_t count;  // its deny-write opens that wrote, as its last close left it
  uint32_t pid;
  uint32_t stamp;  // when it last wrote, Unix seconds: a slot left by a probe
                   // that was killed may be taken once it is old
  char host[12];   // the machine's name, cut, not NUL-terminated when full
};
static_assert(sizeof(ProbeSlot) == 32);

struct ProbeImage {
  char magic[8];
  uint8_t reserved[8];
  ProbeSlot slots[ProbeSlots];
};
static_assert(sizeof(ProbeImage) == 16 + 32 * ProbeSlots);

// A slot's machine name as text: printable ASCII, other bytes as \xNN.
std::string SlotHost(const ProbeSlot& slot);

enum class ProbeOpen { Done, Refused, Failed };

// The file's open, as the layer answered it: Done with the handle, Refused
// when another open's sharing mode refused it (worth another try), Failed
// otherwise with the reason in *why.
ProbeOpen OpenProbe(const std::string& hostPath, bool denyWrite, int16_t* handle, std::string* why);
// The whole image from the start of the file; *empty when the file holds no
// byte yet. False (with why) when the file is neither empty nor a probe file.
bool ReadProbe(int16_t handle, const std::string& hostPath, ProbeImage* image, bool* empty, std::string* why);
// Writes the image over the file from its start and closes the handle.
bool WriteProbeAndClose(int16_t handle, const ProbeImage& image);
// Creates the file, empty, where no file of its name (in any case) exists.
// False (with why) when it cannot be made; one made meanwhile by another
// probe is no failure.
bool CreateProbe(const std::string& hostPath, std::string* why);

// What one probe did and found.
struct OtherProbe {
  std::string host;
  uint32_t pid = 0;
  uint32_t count = 0;  // the highest count read
};

struct ProbeFindings {
  long increments = 0;                    // deny-write opens that wrote
  long refused = 0;                       // deny-write opens refused by another's hold
  long reads = 0;                         // deny-none opens that read
  long staleReads = 0;                    // reads that showed a counter below what its probe's close left
  long lostLocks = 0;                     // holds during which the file changed
  std::map<uint64_t, OtherProbe> others;  // by token
};

bool ProbeCoherent(const ProbeFindings& found);
void PrintProbeText(const std::string& file, uint32_t seconds, const std::string& host, const ProbeFindings& found);
void PrintProbeJson(const std::string& file, uint32_t seconds, const std::string& host, const ProbeFindings& found);
