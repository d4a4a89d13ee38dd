/*
 * Feed passes bytes straight to keys until Expect arms it; from then on an ESC and what follows it
 * are held and matched against the answer's form after each byte. A whole answer is kept for
 * TakeAnswer and disarms the filter, while a mismatch sends the held bytes on as keys. The caller
 * has to poll Release, or a lone ESC stays held until another byte comes.
 */
#include "platform/terminal/CursorReply.h"

namespace {

enum class Match { No, Partial, Whole };

// Keeps each number at 9999 or less, so the int cannot overflow.
constexpr size_t MaxDigits = 4;

// ESC [ row ; col R, or the start of it.
Match MatchAnswer(const std::string& text, int* row, int* col) {
  if (text.empty() || text[0] != '\x1b') return Match::No;
  if (text.size() == 1) return Match::Partial;
  if (text[1] != '[') return Match::No;
  int numbers[2] = {0, 0};
  size_t at = 2;
  for (int n = 0; n < 2; ++n) {
    size_t digits = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      if (++digits > MaxDigits) return Match::No;
      numbers[n] = numbers[n] * 10 + (text[at] - '0');
    }
    if (at == text.size()) return Match::Partial;
    if (digits == 0 || text[at++] != (n == 0 ? ';' : 'R')) return Match::No;
  }
  if (at != text.size()) return Match::No;
  *row = numbers[0];
  *col = numbers[1];
  return Match::Whole;
}

}  // namespace

void CursorReplyFilter::Feed(const char* bytes, size_t count, int64_t nowMs, std::string& keys) {
  // An answer whose ESC is already held may still finish after the wait is over.
  if (expecting_ && held_.empty() && nowMs > expectedUntilMs_) expecting_ = false;
  for (size_t i = 0; i < count; ++i) {
    char byte = bytes[i];
    if (!expecting_) {
      keys += byte;
    } else if (held_.empty()) {
      if (byte == '\x1b') {
        held_ = byte;
        heldSinceMs_ = nowMs;
      } else {
        keys += byte;
      }
    } else {
      held_ += byte;
      switch (MatchAnswer(held_, &row_, &col_)) {
        case Match::Partial:
          break;
        case Match::Whole:
          answered_ = true;
          expecting_ = false;
          held_.clear();
          break;
        case Match::No:
          // Not the answer: keys after all, but an ESC that ended it may begin it.
          if (byte == '\x1b') {
            // After ESC [ 1 ESC, the first three bytes become keys and the last ESC is held anew.
            keys.append(held_, 0, held_.size() - 1);
            held_ = byte;
            heldSinceMs_ = nowMs;
          } else {
            keys += held_;
            held_.clear();
          }
          break;
      }
    }
  }
}

std::string CursorReplyFilter::Release(int64_t nowMs, int64_t* sinceMs) {
  std::string released;
  // Deadline is -1 with nothing held, which would look overdue without the empty test.
  if (held_.empty() || nowMs < Deadline()) return released;
  *sinceMs = heldSinceMs_;
  released.swap(held_);
  return released;
}

bool CursorReplyFilter::TakeAnswer(int* row, int* col) {
  if (!answered_) return false;
  answered_ = false;
  *row = row_;
  *col = col_;
  return true;
}
