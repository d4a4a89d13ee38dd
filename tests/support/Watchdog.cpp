/*
 * A second thread sleeps until the destructor sets done_ or the limit passes. In the first case it
 * returns and is joined; in the second it writes the prepared message and ends the whole process.
 */
#include "support/Watchdog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(std::chrono::seconds limit, std::string what) {
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "a test";
  // Everything the message needs is made here: the watch only writes it.
  std::string message = name + ": still running after " + std::to_string(limit.count()) + " s (" + what +
                        "): something blocks\n";
  thread_ = std::thread([this, limit, message] {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before sleeping too, so a notification sent before the wait began
    // is not lost.
    if (ended_.wait_for(lock, limit, [this] { return done_; })) return;
    (void)!write(STDERR_FILENO, message.data(), message.size());
    // Skips destructors and atexit handlers, which could block in their turn.
    std::_Exit(124);
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
  }
  ended_.notify_one();
  thread_.join();
}
