// A child process that takes an open or a lock and holds it until released:
// the other process of every sharing test.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

// Forks a child that runs take (an open, a lock of another program, or
// nothing but keeping what it inherited), reports take's result and keeps
// what it has until the holder is destroyed.
class Holder {
 public:
  explicit Holder(const std::function<uint16_t()>& take);
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  ~Holder();  // releases the child and waits for it
  uint16_t code() const { return code_; }  // what take answered; 0xFFFF when it never did

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  uint16_t code_ = 0xFFFF;
};

// An open through the file layer in mode, held.
Holder HoldOpen(const std::string& path, uint16_t mode);
// Another program's lock, held: a classic POSIX lock (F_SETLK) or an
// open-file-description lock (F_OFD_SETLK) of type over start and length (0:
// to the end of the file). DosOk when it was taken, else DosGeneralFailure.
Holder HoldLock(const std::string& path, short type, off_t start, off_t length, int command);
