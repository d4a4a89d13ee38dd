// A deadline of a test's own, for tests whose failure is a call that blocks
// (an open that waits for a FIFO's other end): past it, the test program
// ends at once with a message naming the test, instead of waiting for the
// suite's five-minute limit.
#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, std::string what);
  ~Watchdog();  // the scope ended in time
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  bool done_ = false;
  std::thread thread_;
};
