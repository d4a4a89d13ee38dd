// A filesystem of one file, served from this process through FUSE, that
// answers the calls a test wants to fail: every lock call, the commit, or
// the writes. Everything else is a plain file in memory. Mounting needs
// root (of the machine, for /dev/fuse) and a private mount namespace
// (host_faults::EnterPrivateMountNamespace), so it is meant for a forked
// child process.
#pragma once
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

 private:
  void Serve();
  void Answer(const uint8_t* request, size_t length);
  void Reply(uint64_t unique, int error, const void* payload = nullptr, size_t size = 0);

  std::string mountPoint, name;
  Faults faults;
  int device = -1;
  std::thread server;
  std::mutex mutex;  // guards bytes
  std::vector<uint8_t> bytes;
};

}  // namespace faulty_disk
