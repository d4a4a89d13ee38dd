// The terminal's answer to the cursor-position query (ESC [ row ; col R),
// taken out of the keyboard's bytes wherever it arrives, so that start-up
// never waits for it and it never reaches the key decoder (where it would
// read as a modified F3). Pure: time comes in with the bytes.
#pragma once
#include <cstdint>
#include <string>

class CursorReplyFilter {
 public:
  // holdMs: how long a part that may begin the answer is held back for the
  // rest of it (the pause after which an ESC stands alone).
  explicit CursorReplyFilter(int holdMs) : holdMs_(holdMs) {}

  // The query has been sent at nowMs: the next answer is taken out. A
  // terminal that answers does so at once; after AnswerWaitMs without one, a
  // key of the answer's form (Shift+F3 as ESC [1;2R) is a key again.
  static constexpr int64_t AnswerWaitMs = 1000;
  void Expect(int64_t nowMs) {
    expecting_ = true;
    expectedUntilMs_ = nowMs + AnswerWaitMs;
  }

  // Appends to keys the bytes that are not the answer. A part that may
  // begin it is held until more comes or Release is due.
  void Feed(const char* bytes, size_t count, int64_t nowMs, std::string& keys);
  // When the held part must go on as keys; -1 with nothing held.
  int64_t Deadline() const { return held_.empty() ? -1 : heldSinceMs_ + holdMs_; }
  // The held part, if its time has come by nowMs; *sinceMs: when it arrived.
  std::string Release(int64_t nowMs, int64_t* sinceMs);

  // The answer, once (1-based, as the terminal gives it); false if none came since.
  bool TakeAnswer(int* row, int* col);

 private:
  int holdMs_;
  bool expecting_ = false;
  int64_t expectedUntilMs_ = 0;
  std::string held_;
  int64_t heldSinceMs_ = 0;
  bool answered_ = false;
  int row_ = 0, col_ = 0;
};
