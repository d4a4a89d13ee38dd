// DOS sharing modes as open-file-description locks. Only OFD locks will do:
// classic POSIX locks vanish when any descriptor of the process closes.
#include "platform/files/FileSharing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <utility>

#include "platform/files/DosCodes.h"
#include "platform/files/FileSystems.h"

namespace {

constexpr uint8_t Bit(uint8_t byte) { return uint8_t(1u << byte); }

// How long a busy gate is retried: deciding takes microseconds, so only a
// stuck opener or another program's whole-file lock outlasts this.
constexpr auto GateRetryTime = std::chrono::milliseconds(500);

enum class LockResult { Done, Conflict, Failed };

// Lock calls fail with EINVAL, ENOLCK or EOPNOTSUPP where locking is not
// available; every failure but a conflict ends the open all the same.
LockResult SetLock(int fd, short type, uint8_t byte, off_t length = 1) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = ShareBase + byte;
  lock.l_len = length;
  while (fcntl(fd, F_OFD_SETLK, &lock) != 0) {
    if (errno == EAGAIN || errno == EACCES) return LockResult::Conflict;
    if (errno != EINTR) return LockResult::Failed;
  }
  return LockResult::Done;
}

// Whether another open file description holds anything in the bytes.
LockResult TestByte(int fd, uint8_t byte, off_t length = 1) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = ShareBase + byte;
  lock.l_len = length;
  while (fcntl(fd, F_OFD_GETLK, &lock) != 0)
    if (errno != EINTR) return LockResult::Failed;
  return lock.l_type == F_UNLCK ? LockResult::Done : LockResult::Conflict;
}

// Openers that met at the gate wait different short whiles, so that they
// part instead of meeting again.
void PauseWithJitter() {
  static std::minstd_rand random(unsigned(getpid()) ^
                                 unsigned(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::uniform_int_distribution<int> microseconds(500, 4000);
  std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
}

// Repeats attempt while it meets a conflict, for a bounded time; a conflict
// that outlasts it is the answer.
template <class Attempt>
LockResult RetryWhileBusy(Attempt attempt) {
  auto deadline = std::chrono::steady_clock::now() + GateRetryTime;
  for (;;) {
    LockResult result = attempt();
    if (result != LockResult::Conflict || std::chrono::steady_clock::now() >= deadline) return result;
    PauseWithJitter();
  }
}

// Calls step(first, length) for each run of adjacent bytes in bytes, so that
// one lock call covers a run: each call is a round trip to a network
// filesystem's lock manager. Stops at the first step that is not done.
template <class Step>
LockResult ForEachRun(uint8_t bytes, Step step) {
  for (uint8_t byte = 0; byte < ShareHoldBytes; ++byte) {
    if (!(bytes & Bit(byte))) continue;
    uint8_t end = byte;
    while (end < ShareHoldBytes && (bytes & Bit(end))) ++end;
    if (LockResult result = step(byte, off_t(end - byte)); result != LockResult::Done) return result;
    byte = end;
  }
  return LockResult::Done;
}

// The first and one past the last byte of bytes (bit n = byte n), which
// must not be empty.
std::pair<uint8_t, uint8_t> SpanOf(unsigned bytes) {
  return {uint8_t(__builtin_ctz(bytes)), uint8_t(32 - __builtin_clz(bytes))};
}

// Whether another open holds anything in the span of bytes: with no other
// open about, as most of the time, one call answers for them all.
LockResult SpanFree(int fd, unsigned bytes) {
  auto [first, end] = SpanOf(bytes);
  return TestByte(fd, first, end - first);
}

// Whether the bytes are all free: the span in one call, and only where
// something in it is held (maybe a byte between them), run by run.
LockResult AllFree(int fd, uint8_t bytes) {
  LockResult span = SpanFree(fd, bytes);
  auto [first, end] = SpanOf(bytes);
  const bool oneRun = unsigned(bytes) >> first == (1u << (end - first)) - 1;
  if (span != LockResult::Conflict || oneRun) return span;
  return ForEachRun(bytes, [fd](uint8_t first, off_t length) { return TestByte(fd, first, length); });
}

LockResult SetHolds(int fd, uint8_t holds) {
  return ForEachRun(holds, [fd](uint8_t first, off_t length) { return SetLock(fd, F_RDLCK, first, length); });
}

// A lock call that fails means that locking is unavailable for the file.
uint16_t Refusal(LockResult result) {
  return result == LockResult::Failed ? DosSharingBufferExceeded : DosSharingViolation;
}

// A denying open on a mount that keeps locks local would deny nothing to
// other machines; on one whose client caches serve stale data, what it
// protects would be read stale all the same.
bool SharingUnavailable(int fd, dev_t device) {
  const FileSystemFacts facts = FileSystemOf(fd, device);
  return facts.locksStayLocal || facts.clientCaches;
}

}  // namespace

bool SharingHoldsSeen(int fd, uint16_t mode) {
  // The descriptor's own path in /proc opens a new description of the file.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int other;
  while ((other = open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) < 0)
    if (errno != EINTR) return true;  // nothing to tell by
  bool seen = true;
  ForEachRun(ShareHolds(mode), [&](uint8_t first, off_t length) {
    LockResult result = TestByte(other, first, length);
    seen = seen && result != LockResult::Done;
    return LockResult::Done;
  });
  close(other);
  return seen;
}

uint8_t ShareHolds(uint16_t mode) {
  uint8_t access = mode & 0x07;
  uint16_t sharing = mode & 0x70;
  bool reads = access != OpenWrite;
  bool writes = access != OpenRead;
  struct Denial {
    uint16_t sharing;
    bool read, write;
  };
  static constexpr Denial Denials[] = {
      {ShareDenyAll, true, true},
      {ShareDenyWrite, false, true},
      {ShareDenyRead, true, false},
      {ShareDenyNone, false, false},
  };
  bool deniesRead = writes, deniesWrite = true;  // compatibility mode
  for (const Denial& denial : Denials)
    if (denial.sharing == sharing) deniesRead = denial.read, deniesWrite = denial.write;
  return uint8_t((deniesRead ? Bit(ShareDeniesRead) : 0) | (deniesWrite ? Bit(ShareDeniesWrite) : 0) |
                 (reads ? Bit(ShareHasRead) : 0) | (writes ? Bit(ShareHasWrite) : 0));
}

uint8_t ShareMustFindFree(uint8_t holds) {
  // What one open denies conflicts with the same access of another.
  static constexpr std::pair<uint8_t, uint8_t> Conflicts[] = {
      {ShareDeniesRead, ShareHasRead},
      {ShareDeniesWrite, ShareHasWrite},
  };
  uint8_t mustBeFree = 0;
  for (auto [denies, has] : Conflicts) {
    if (holds & Bit(denies)) mustBeFree |= Bit(has);
    if (holds & Bit(has)) mustBeFree |= Bit(denies);
  }
  return mustBeFree;
}

uint16_t TakeSharing(int fd, int gateFd, uint16_t mode, dev_t device) {
  uint8_t holds = ShareHolds(mode);
  uint8_t mustBeFree = ShareMustFindFree(holds);
  bool deniesSomething = holds & (Bit(ShareDeniesRead) | Bit(ShareDeniesWrite));
  if (deniesSomething && SharingUnavailable(fd, device)) return DosSharingBufferExceeded;

  LockResult result;
  if (gateFd >= 0) {
    result = RetryWhileBusy([&] { return SetLock(gateFd, F_WRLCK, ShareGateByte); });
    if (result != LockResult::Done) return Refusal(result);
    result = AllFree(fd, mustBeFree);
    if (result == LockResult::Done) result = SetHolds(fd, holds);
    LockResult released = SetLock(gateFd, F_UNLCK, ShareGateByte);
    if (result == LockResult::Done) result = released;
  } else {
    // Without a writable descriptor the gate cannot be taken. Holding first
    // and then finding the gate free still decides safely: an opener that
    // tested before our holds were there is either still at the gate or has
    // set its own holds, which our test then meets.
    // The gate and the bytes that must be free are first tested in one
    // call, as AllFree does.
    result = SetHolds(fd, holds);
    if (result == LockResult::Done) result = SpanFree(fd, mustBeFree | 1u << ShareGateByte);
    if (result == LockResult::Conflict) {
      result = RetryWhileBusy([&] { return TestByte(fd, ShareGateByte); });
      if (result == LockResult::Done) result = AllFree(fd, mustBeFree);
    }
  }
  if (result == LockResult::Done) return DosOk;
  SetLock(fd, F_UNLCK, 0, ShareHoldBytes);
  return Refusal(result);
}
