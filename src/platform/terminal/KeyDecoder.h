// Terminal input bytes to PC keyboard codes. Pure: time comes in with each
// byte, so a lone Esc and an Alt prefix are told apart without a clock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct KeyEvent {
  enum Kind : uint8_t {
    Key,      // code: BIOS form, scan code << 8 | character
    Break,    // Ctrl-C
    Suspend,  // Ctrl-Z
    Paste,    // a bracketed paste began: none of its bytes are keys
  };
  Kind kind = Key;
  uint16_t code = 0;
  bool operator==(const KeyEvent&) const = default;
};

// A paste whose closing bracket is lost must not swallow typing for good:
// the terminal sends a paste without stopping, so a second with no byte at
// all ends it, and what comes after that pause is typing again.
constexpr int64_t PasteSilenceMs = 1000;

class KeyDecoder {
 public:
  // utf8: bytes from 0x80 up are UTF-8; otherwise they carry the meta bit.
  // escDelayMs: the pause after which an ESC stands alone.
  KeyDecoder(bool utf8, int escDelayMs);

  void Feed(uint8_t byte, int64_t nowMs, std::vector<KeyEvent>& out);
  // Completes what is pending if its pause has passed by nowMs.
  void Expire(int64_t nowMs, std::vector<KeyEvent>& out);
  // When Expire will complete what is pending; -1 with nothing pending.
  int64_t Deadline() const;

 private:
  void Start(uint8_t byte, int64_t nowMs, std::vector<KeyEvent>& out);
  void Continue(uint8_t byte, int64_t nowMs, std::vector<KeyEvent>& out);
  void ContinueUtf8(uint8_t byte, std::vector<KeyEvent>& out);
  void Complete(uint16_t code, std::vector<KeyEvent>& out);
  void SwallowPasted(uint8_t byte);

  bool utf8_;
  int escDelayMs_;
  std::string sequence_;  // an escape sequence so far, from its ESC
  bool altPrefix_ = false;  // another ESC came just before the sequence's
  int64_t lastByteMs_ = 0;
  char32_t codePoint_ = 0;
  int utf8Needed_ = 0;  // continuation bytes still to come
  int utf8Length_ = 0;
  bool inPaste_ = false;
  size_t pasteEndMatched_ = 0;  // bytes of the closing bracket seen so far
};
