// A filesystem of one file, served from this process through FUSE, that
// answers the calls a test wants to fail: every lock call, the commit, the
// writes or a chosen one, or the opens; that loses its locks; or that serves
// one process an old copy of the file. Everything else is a plain file in
// memory. Mounting needs root (of the machine, for /dev/fuse) and a private mount namespace
// (host_faults::EnterPrivateMountNamespace), so it is meant for a forked
// child process.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace faulty_disk {

struct Faults {
  int lockError = 0;   // errno for every lock call; 0: locks are kept by the kernel, as on a local disk
  int syncError = 0;   // errno for every commit (fsync, fdatasync)
  int writeError = 0;  // errno for every write
  bool locksLost = false;  // every lock call succeeds and nothing is kept, as on a server that lost them
  int failedWrite = 0;  // with writeError: only this write fails (1 = the first), the others are done
  int openError = 0;    // errno for every open of the file (a server gone: ENOTCONN, ETIMEDOUT)
  bool readsHang = false;  // reads are never answered, as by a server that hangs
};

class FaultyDisk {
 public:
  FaultyDisk() = default;
  ~FaultyDisk();  // unmounts and stops serving
  FaultyDisk(const FaultyDisk&) = delete;
  FaultyDisk& operator=(const FaultyDisk&) = delete;

  // Mounts at mountPoint (an existing directory) with the file name holding
  // bytes. "" when mounted, else why it cannot be done here.
  std::string Mount(const std::string& mountPoint, const std::string& name, std::vector<uint8_t> bytes, Faults faults);
  // What the file holds now.
  std::vector<uint8_t> Bytes();
  // From now on process pid reads the file as it is now, changed only by its
  // own writes, as a client that keeps serving what it cached.
  void ServeStaleTo(pid_t pid);

 private:
  void Serve();
  void Answer(const uint8_t* request, size_t length);
  void Reply(uint64_t unique, int error, const void* payload = nullptr, size_t size = 0);

  std::string mountPoint, name;
  Faults faults;
  int device = -1;
  std::thread server;
  std::mutex mutex;  // guards bytes, writes, stalePid and staleBytes
  std::vector<uint8_t> bytes;
  pid_t stalePid = 0;
  std::vector<uint8_t> staleBytes;
  int writes = 0;  // write requests so far
};

}  // namespace faulty_disk
