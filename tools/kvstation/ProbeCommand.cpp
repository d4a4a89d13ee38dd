// probe: whether the file system keeps what the programs rely on between
// machines. Run at once on several machines against one scratch file, each
// probe raises its own counter under deny-write opens and reads the file
// between them denying nothing: every open must read each counter as its
// probe's last close left it (else the read was stale, or a close was lost),
// and the file must not change while this probe holds it denying write
// (else another machine's open was let in: the locks were lost).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>
#include <thread>

#include "Probe.h"
#include "Station.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int ExitUnusable = 3;
// A slot not written for this long belongs to a probe that was killed.
constexpr uint32_t AbandonedSeconds = 600;
// How long the end may wait for other probes' holds to take its slot out.
constexpr auto LeaveGrace = std::chrono::seconds(5);

volatile std::sig_atomic_t StopProbing = 0;
void OnStopSignal(int) { StopProbing = 1; }

class Probe {
 public:
  Probe(const std::string& hostPath, Clock::time_point deadline)
      : path_(hostPath), deadline_(deadline), random_(std::random_device{}()) {
    token_ = std::uniform_int_distribution<uint64_t>(1, UINT64_MAX)(random_);
    char name[64] = {};
    gethostname(name, sizeof name - 1);
    hostName_ = name;
    host_ = ShownText(name);
  }

  // "" when the probe ran; else why the file could not be used.
  std::string Run() {
    std::string why;
    if (!CreateProbe(path_, &why) || !Update(&Probe::Join, Clock::now() + LeaveGrace, &why)) return why;
    while (Running()) {
      if (!Update(&Probe::Increment, deadline_, &why)) return why;
      for (int i = 0; i < 2 && Running(); ++i) {
        if (!ReadDenyingNothing(&why)) return why;
        Pause(2, 15);
      }
    }
    Update(&Probe::Leave, Clock::now() + LeaveGrace, &why);
    return why;
  }

  const ProbeFindings& Found() const { return found_; }
  const std::string& Host() const { return host_; }

 private:
  using Change = bool (Probe::*)(ProbeImage&, bool empty, std::string* why);

  bool Running() const { return !StopProbing && Clock::now() < deadline_; }

  void Pause(int minMs, int maxMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(minMs, maxMs)(random_)));
  }

  // One deny-write open that reads the image, holds it a little, reads it
  // again and writes it changed. Refusals are retried until `until`.
  bool Update(Change change, Clock::time_point until, std::string* why) {
    for (;;) {
      int16_t handle = -1;
      const ProbeOpen opened = OpenProbe(path_, true, &handle, why);
      if (opened == ProbeOpen::Failed) return false;
      if (opened == ProbeOpen::Refused) {
        ++found_.refused;
        if (Clock::now() >= until || StopProbing) return true;
        Pause(2, 20);
        continue;
      }
      ProbeImage first, again;
      bool empty = false, emptyAgain = false;
      if (!ReadProbe(handle, path_, &first, &empty, why)) return Abandon(handle);
      if (!empty) Check(first);
      Pause(5, 30);
      if (!ReadProbe(handle, path_, &again, &emptyAgain, why)) return Abandon(handle);
      if (emptyAgain != empty || (!empty && std::memcmp(&first, &again, sizeof first) != 0)) ++found_.lostLocks;
      if (!(this->*change)(again, emptyAgain, why)) return Abandon(handle);
      if (!WriteProbeAndClose(handle, again)) {
        *why = "cannot write " + path_;
        return false;
      }
      return true;
    }
  }

  bool Abandon(int16_t handle) {
    DosClose(handle);
    return false;
  }

  ProbeSlot* Mine(ProbeImage& image) {
    for (ProbeSlot& slot : image.slots)
      if (slot.token == token_) return &slot;
    return nullptr;
  }

  bool Join(ProbeImage& image, bool empty, std::string* why) {
    if (empty) {
      image = ProbeImage{};
      std::memcpy(image.magic, ProbeMagic, sizeof ProbeMagic);
    }
    const uint32_t now = static_cast<uint32_t>(std::time(nullptr));
    ProbeSlot* taken = nullptr;
    for (ProbeSlot& slot : image.slots) {
      const bool abandoned = slot.token != 0 && now - slot.stamp > AbandonedSeconds;
      if ((slot.token == 0 || abandoned) && !taken) taken = &slot;
    }
    if (!taken) {
      *why = path_ + " has " + std::to_string(ProbeSlots) + " probes running on it; give this one a file of its own";
      return false;
    }
    *taken = ProbeSlot{token_, 0, static_cast<uint32_t>(getpid()), now, {}};
    std::memcpy(taken->host, hostName_.data(), std::min(hostName_.size(), sizeof taken->host));
    joined_ = true;
    return true;
  }

  bool Increment(ProbeImage& image, bool empty, std::string* why) {
    // A slot gone, or a file emptied, is what a stale image written over
    // ours leaves: the stale read was counted, and the probe joins again.
    ProbeSlot* mine = empty ? nullptr : Mine(image);
    if (!mine) return Join(image, empty, why) && Increment(image, false, why);
    mine->count = count_ + 1;
    mine->stamp = static_cast<uint32_t>(std::time(nullptr));
    ++count_;
    ++found_.increments;
    return true;
  }

  bool Leave(ProbeImage& image, bool empty, std::string*) {
    if (ProbeSlot* mine = empty ? nullptr : Mine(image)) *mine = ProbeSlot{};
    return true;
  }

  bool ReadDenyingNothing(std::string* why) {
    int16_t handle = -1;
    const ProbeOpen opened = OpenProbe(path_, false, &handle, why);
    if (opened != ProbeOpen::Done) {
      // A deny-none open is refused only by an open denying read, which no
      // probe makes.
      if (opened == ProbeOpen::Refused) *why = "cannot open " + path_ + " denying nothing: another open denies read";
      return false;
    }
    ProbeImage image;
    bool empty = false;
    const bool read = ReadProbe(handle, path_, &image, &empty, why);
    DosClose(handle);
    if (!read) return false;
    ++found_.reads;
    if (empty) {
      if (joined_) ++found_.staleReads;
    } else {
      Check(image);
    }
    return true;
  }

  // Every counter must read as its probe's last close left it: this probe's
  // exactly, another's at least as high as this probe has read it before.
  void Check(const ProbeImage& image) {
    bool stale = false;
    bool mineSeen = false;
    for (const ProbeSlot& slot : image.slots) {
      if (slot.token == 0) continue;
      if (slot.token == token_) {
        mineSeen = true;
        stale = stale || slot.count != count_;
        continue;
      }
      OtherProbe& other = found_.others[slot.token];
      stale = stale || slot.count < other.count;
      other = {SlotHost(slot), slot.pid, std::max(other.count, slot.count)};
    }
    if (joined_ && !mineSeen) stale = true;
    if (stale) ++found_.staleReads;
  }

  std::string path_;
  Clock::time_point deadline_;
  std::mt19937_64 random_;
  uint64_t token_ = 0;
  std::string hostName_;  // as the machine names itself
  std::string host_;      // shown
  uint32_t count_ = 0;
  bool joined_ = false;
  ProbeFindings found_;
};

}  // namespace

int RunProbe(const Arguments& args) {
  uint32_t seconds = 0;
  if (!ParseCount(args[1], 86400, &seconds) || seconds == 0) {
    return UsageError("probe", "SECONDS must be from 1 to 86400", args[1]);
  }
  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  Probe probe(args[0], Clock::now() + std::chrono::seconds(seconds));
  if (const std::string why = probe.Run(); !why.empty()) return Fail("probe", why, ExitUnusable);
  if (args.Has("--json")) {
    PrintProbeJson(args[0], seconds, probe.Host(), probe.Found());
  } else {
    PrintProbeText(args[0], seconds, probe.Host(), probe.Found());
  }
  return ProbeCoherent(probe.Found()) ? ExitOk : ExitFailed;
}
