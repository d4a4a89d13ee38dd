// Terminal input with arbitrary bytes and timing through the key decoder, in
// UTF-8 and in meta-bit mode. Input: the Esc delay in milliseconds, then
// pairs of (time step, byte); a time step with its top bit set also asks for
// the pending sequence's expiry before the byte, as the input loop does when
// its wait runs out.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "platform/terminal/KeyDecoder.h"

namespace {

struct Counts {
  size_t breaks = 0, suspends = 0;
};

void CheckEvents(const std::vector<KeyEvent>& events, size_t from, bool utf8) {
  for (size_t i = from; i < events.size(); ++i) {
    const KeyEvent& event = events[i];
    if (event.kind != KeyEvent::Key) {
      FUZZ_CHECK(event.kind == KeyEvent::Break || event.kind == KeyEvent::Suspend || event.kind == KeyEvent::Paste);
      FUZZ_CHECK(event.code == 0);
      continue;
    }
    const uint8_t scan = uint8_t(event.code >> 8), character = uint8_t(event.code);
    FUZZ_CHECK(event.code != 0);
    FUZZ_CHECK(scan <= 0xA3);  // Alt+Delete is the highest scan code a key gives
    // Only a UTF-8 character comes without a scan code: its code page 437
    // byte, which may be a glyph below 0x20 (U+2192 is 0x1A) but is never
    // a character that has a key of its own.
    if (scan == 0) FUZZ_CHECK(utf8 && character != 0 && !(character >= 0x20 && character < 0x7F));
  }
}

std::vector<KeyEvent> Decode(const uint8_t* data, size_t size, bool utf8) {
  const int escDelay = data[0] % 100;  // 0 stands for the shortest pause, 1 ms
  const int64_t pause = escDelay < 1 ? 1 : escDelay;
  KeyDecoder decoder(utf8, escDelay);
  std::vector<KeyEvent> events;
  Counts fed, seen;
  int64_t now = 0, lastFeed = 0;

  for (size_t i = 1; i + 1 < size; i += 2) {
    const uint8_t step = data[i], byte = data[i + 1];
    now += step & 0x7F;
    if (step & 0x80) {
      const int64_t deadline = decoder.Deadline();
      const size_t before = events.size();
      decoder.Expire(now, events);
      // At most an Esc before the pending key (ESC ESC O: Esc, Alt+O).
      FUZZ_CHECK(events.size() - before <= 2);
      if (deadline >= 0 && now >= deadline) FUZZ_CHECK(decoder.Deadline() == -1);
      if (deadline < 0 || now < deadline) FUZZ_CHECK(decoder.Deadline() == deadline && events.size() == before);
    }
    const bool idle = decoder.Deadline() == -1;
    const size_t before = events.size();
    decoder.Feed(byte, now, events);
    lastFeed = now;
    fed.breaks += byte == 0x03;
    fed.suspends += byte == 0x1A;
    // Up to two Escs (expired, or cut off by the byte) and the byte's own key.
    FUZZ_CHECK(events.size() - before <= 3);
    if (idle && byte >= 0x20 && byte < 0x7F) {
      // With nothing pending, a printable character is one key of its own.
      FUZZ_CHECK(events.size() == before + 1);
      FUZZ_CHECK(events.back().kind == KeyEvent::Key && uint8_t(events.back().code) == byte);
      FUZZ_CHECK(events.back().code >> 8 != 0);
    }
    if (!utf8 && idle && byte >= 0x80) {
      FUZZ_CHECK(events.size() - before <= 1);
      if (events.size() > before) FUZZ_CHECK(uint8_t(events.back().code) == 0);  // an Alt key
    }
    CheckEvents(events, before, utf8);
    // A sequence waits for its pause after the last byte, a paste for its silence.
    const int64_t deadline = decoder.Deadline();
    FUZZ_CHECK(deadline == -1 || deadline == lastFeed + pause || deadline == lastFeed + PasteSilenceMs);
  }
  const size_t before = events.size();
  decoder.Expire(now + std::max(pause, PasteSilenceMs), events);
  FUZZ_CHECK(decoder.Deadline() == -1);
  CheckEvents(events, before, utf8);

  for (const KeyEvent& event : events) {
    seen.breaks += event.kind == KeyEvent::Break;
    seen.suspends += event.kind == KeyEvent::Suspend;
  }
  // Ctrl-C and Ctrl-Z act only as the bytes themselves, never from inside a sequence.
  FUZZ_CHECK(seen.breaks <= fed.breaks && seen.suspends <= fed.suspends);
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  for (bool utf8 : {true, false}) {
    // Pure: the same bytes at the same times give the same keys.
    FUZZ_CHECK(Decode(data, size, utf8) == Decode(data, size, utf8));
  }
  return 0;
}
