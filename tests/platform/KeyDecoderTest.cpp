/*
 * Feeds terminal bytes with made-up arrival times to a KeyDecoder and compares the PC key codes
 * that come out. Most tests are tables run by Expect, which has Decode build a fresh decoder for
 * each case, feed it the chunks in order and call Expire once at the end. Time is only ever an
 * argument, so pauses are tested without sleeping. Tests that need the kind of an event or the
 * decoder's deadline drive it directly instead.
 */
#include "platform/terminal/KeyDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Bytes that arrive together at one moment.
struct Chunk {
  std::string bytes;
  int64_t atMs;
};

struct Case {
  const char* name;
  std::vector<Chunk> input;
  // Counted on the same clock as the chunks' atMs: in the row with "q" at 40 and an end of 40, no
  // time passes after the last byte.
  int64_t endMs;  // Expire is called at this time after the last byte
  // Scan code in the high byte, character in the low one; 0xFFFF stands for any event that is not
  // a key.
  std::vector<uint16_t> keys;
};

std::string Describe(const std::vector<Chunk>& input, int64_t endMs) {
  std::string text;
  for (const Chunk& chunk : input) {
    text += "@" + std::to_string(chunk.atMs) + "ms \"";
    // Unsigned, since a byte such as 0xC3 held as a negative char would print as FFFFFFC3 and be
    // cut off by the small buffer.
    for (unsigned char c : chunk.bytes) {
      char hex[8];
      std::snprintf(hex, sizeof hex, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
      text += hex;
    }
    text += "\" ";
  }
  return text + "end @" + std::to_string(endMs) + "ms";
}

std::string Hex(const std::vector<uint16_t>& keys) {
  std::string text;
  for (uint16_t key : keys) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X ", key);
    text += hex;
  }
  return text.empty() ? "(none)" : text;
}

std::vector<uint16_t> Decode(const std::vector<Chunk>& input, int64_t endMs, bool utf8) {
  // The 25 is the pause in milliseconds after which a pending ESC counts as a key by itself; the
  // end times of 24, 25 and 30 in the tables are chosen around it.
  KeyDecoder decoder(utf8, 25);
  std::vector<KeyEvent> events;
  for (const Chunk& chunk : input)
    for (unsigned char c : chunk.bytes) decoder.Feed(c, chunk.atMs, events);
  // Nothing expires between chunks, so a pause in mid-input must be noticed by Feed from the time
  // it is given: an ESC at 0 followed by "q" at 40 has to yield Esc before the letter.
  decoder.Expire(endMs, events);
  std::vector<uint16_t> keys;
  // Break, Suspend and Paste all become 0xFFFF here, so a table cannot tell them apart.
  for (const KeyEvent& event : events) keys.push_back(event.kind == KeyEvent::Key ? event.code : 0xFFFF);
  return keys;
}

void Expect(const std::vector<Case>& cases, bool utf8) {
  for (const Case& c : cases) {
    std::vector<uint16_t> actual = Decode(c.input, c.endMs, utf8);
    EXPECT_EQ(actual, c.keys) << c.name << ": input " << Describe(c.input, c.endMs) << "\n  expected "
                              << Hex(c.keys) << "\n  actual   " << Hex(actual);
  }
}

// Shift changes the character but not the scan code: 'a' is 0x1E61 and 'A' 0x1E41. The two bytes
// that terminals send for backspace, 0x7F and 0x08, give one code.
TEST(KeyDecoder, OrdinaryCharactersCarryTheirUsKeyboardScanCodes) {
  Expect({
          {"letters", {{"aAzZ", 0}}, 0, {0x1E61, 0x1E41, 0x2C7A, 0x2C5A}},
          {"digit row", {{"1!0)-_=+", 0}}, 0, {0x0231, 0x0221, 0x0B30, 0x0B29, 0x0C2D, 0x0C5F, 0x0D3D, 0x0D2B}},
          {"punctuation", {{"[{]};:'\"`~\\|,<.>/?", 0}}, 0,
           {0x1A5B, 0x1A7B, 0x1B5D, 0x1B7D, 0x273B, 0x273A, 0x2827, 0x2822, 0x2960, 0x297E, 0x2B5C, 0x2B7C,
            0x332C, 0x333C, 0x342E, 0x343E, 0x352F, 0x353F}},
          {"space", {{" ", 0}}, 0, {0x3920}},
          {"enter, tab, both backspaces", {{"\r\t\x7F\x08", 0}}, 0, {0x1C0D, 0x0F09, 0x0E08, 0x0E08}},
          {"ctrl letters", {{"\x01\x13", 0}}, 0, {0x1E01, 0x1F13}},
      },
      true);
}

TEST(KeyDecoder, FunctionAndCursorKeysInEachTerminalsForm) {
  // The low byte is 0, as these keys have no character. Nearly all rows end at time 0, because a
  // complete sequence is recognised by its last byte and needs no pause. The split one resumes
  // after 3 ms, within the 25 allowed.
  Expect({
          {"F1 xterm/vt100 SS3", {{"\x1bOP", 0}}, 0, {0x3B00}},
          {"F1 rxvt CSI 11~", {{"\x1b[11~", 0}}, 0, {0x3B00}},
          {"F1 Linux console", {{"\x1b[[A", 0}}, 0, {0x3B00}},
          {"F5 Linux console", {{"\x1b[[E", 0}}, 0, {0x3F00}},
          {"F2-F4 SS3", {{"\x1bOQ\x1bOR\x1bOS", 0}}, 0, {0x3C00, 0x3D00, 0x3E00}},
          {"F5-F10 CSI", {{"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", 0}}, 0,
           {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
          {"arrows CSI", {{"\x1b[A\x1b[B\x1b[C\x1b[D", 0}}, 0, {0x4800, 0x5000, 0x4D00, 0x4B00}},
          {"arrows SS3", {{"\x1bOA\x1bOB\x1bOC\x1bOD", 0}}, 0, {0x4800, 0x5000, 0x4D00, 0x4B00}},
          {"PgUp PgDn Ins Del", {{"\x1b[5~\x1b[6~\x1b[2~\x1b[3~", 0}}, 0, {0x4900, 0x5100, 0x5200, 0x5300}},
          {"Home End xterm", {{"\x1b[H\x1b[F\x1bOH\x1bOF", 0}}, 0, {0x4700, 0x4F00, 0x4700, 0x4F00}},
          {"Home End vt220/Linux", {{"\x1b[1~\x1b[4~", 0}}, 0, {0x4700, 0x4F00}},
          {"Home End rxvt", {{"\x1b[7~\x1b[8~\x1b[7$", 0}}, 0, {0x4700, 0x4F00, 0x4700}},
          {"keys between characters", {{"a\x1b[Bb", 0}}, 0, {0x1E61, 0x5000, 0x3062}},
          {"sequence split across reads", {{"\x1b[", 0}, {"6~", 3}}, 3, {0x5100}},
      },
      true);
}

// Each terminal's way of sending a modified key, against the PC extended
// keyboard's code for it.
TEST(KeyDecoder, ModifiedCursorKeysGiveTheExtendedKeyboardsCodes) {
  // The number after the semicolon is 1 plus Shift 1, Alt 2, Ctrl 4 and Meta 8. So 6 is Shift with
  // Ctrl and gives the Ctrl code, while 7 is Alt with Ctrl and gives the Alt code: Alt or Meta
  // wins, then Ctrl, and Shift alone changes nothing. Instead of a number rxvt uses the last byte:
  // ^ for Ctrl, $ for Shift, @ for both. An ESC before a sequence adds Alt, even to a Ctrl arrow.
  Expect({
          {"xterm Ctrl arrows", {{"\x1b[1;5A\x1b[1;5B\x1b[1;5C\x1b[1;5D", 0}}, 0, {0x8D00, 0x9100, 0x7400, 0x7300}},
          {"xterm Ctrl Home End", {{"\x1b[1;5H\x1b[1;5F", 0}}, 0, {0x7700, 0x7500}},
          {"xterm Ctrl PgUp PgDn", {{"\x1b[5;5~\x1b[6;5~", 0}}, 0, {0x8400, 0x7600}},
          {"Ctrl Home End numbered", {{"\x1b[1;5~\x1b[4;5~\x1b[7;5~\x1b[8;5~", 0}}, 0,
           {0x7700, 0x7500, 0x7700, 0x7500}},
          {"Ctrl Insert Delete", {{"\x1b[2;5~\x1b[3;5~", 0}}, 0, {0x9200, 0x9300}},
          {"xterm Alt arrows", {{"\x1b[1;3A\x1b[1;3B\x1b[1;3C\x1b[1;3D", 0}}, 0, {0x9800, 0xA000, 0x9D00, 0x9B00}},
          {"xterm Alt Home End PgUp PgDn", {{"\x1b[1;3H\x1b[1;3F\x1b[5;3~\x1b[6;3~", 0}}, 0,
           {0x9700, 0x9F00, 0x9900, 0xA100}},
          {"Alt Insert Delete", {{"\x1b[2;3~\x1b[3;3~", 0}}, 0, {0xA200, 0xA300}},
          {"Shift is the plain key", {{"\x1b[1;2C\x1b[1;2H\x1b[5;2~", 0}}, 0, {0x4D00, 0x4700, 0x4900}},
          {"Shift with Ctrl is Ctrl", {{"\x1b[1;6D", 0}}, 0, {0x7300}},
          {"Alt with Ctrl or Shift is Alt", {{"\x1b[1;7C\x1b[1;4C\x1b[1;8C", 0}}, 0, {0x9D00, 0x9D00, 0x9D00}},
          {"Meta is Alt", {{"\x1b[1;9B", 0}}, 0, {0xA000}},
          {"modifier on an SS3 key", {{"\x1bO5C\x1bO3A", 0}}, 0, {0x7400, 0x9800}},
          {"rxvt Shift arrows", {{"\x1b[a\x1b[b\x1b[c\x1b[d", 0}}, 0, {0x4800, 0x5000, 0x4D00, 0x4B00}},
          {"rxvt Ctrl arrows", {{"\x1bOa\x1bOb\x1bOc\x1bOd", 0}}, 0, {0x8D00, 0x9100, 0x7400, 0x7300}},
          {"rxvt Ctrl, Shift, both", {{"\x1b[5^\x1b[6$\x1b[7@\x1b[8^", 0}}, 0, {0x8400, 0x5100, 0x7700, 0x7500}},
          {"Alt as an extra ESC", {{"\x1b\x1b[C\x1b\x1b[6~\x1b\x1bOa", 0}}, 0, {0x9D00, 0xA100, 0x9800}},
          {"extra ESC split across reads", {{"\x1b", 0}, {"\x1b", 10}, {"[D", 20}}, 20, {0x9B00}},
          {"keys without modified codes stay plain", {{"\x1b[1;5P\x1b[15;3~\x1b[1;2Z", 0}}, 0,
           {0x3B00, 0x3F00, 0x0F00}},
          {"modified F3 is still F3", {{"\x1b[1;5R", 0}}, 0, {0x3D00}},
          {"sub-parameters are ignored", {{"\x1b[1;5:1C", 0}}, 0, {0x7400}},
      },
      true);
}

// An ESC may be a key, an Alt prefix or the start of a sequence, so it is held until the next byte
// or the pause decides. In ESC ESC q the first becomes the Esc key, 0x011B, and the second joins
// the letter as Alt+Q, 0x1000. ESC O also begins the SS3 keys, so it becomes Alt+O only after the
// pause. Sequences that are unknown or broken off yield nothing, but a control byte that breaks
// one still counts as a key.
TEST(KeyDecoder, AltKeysAndTheLoneEsc) {
  // Some literals are split because a hex escape takes every hex digit after it: without the
  // split, the "1" after \x1b would be read as part of the number. The cursor report 12;40R ends
  // in the same letter as the modified F3, 1;5R, in the table above, so its numbers have to tell
  // them apart.
  Expect({
          {"Alt+Q Alt+M as ESC prefix", {{"\x1bq\x1bm", 0}}, 0, {0x1000, 0x3200}},
          {"Alt with Shift", {{"\x1bQ", 0}}, 0, {0x1000}},
          {"Alt+1 .. Alt+=", {{"\x1b" "1\x1b" "0\x1b-\x1b=", 0}}, 0, {0x7800, 0x8100, 0x8200, 0x8300}},
          {"lone Esc after the pause", {{"\x1b", 0}}, 25, {0x011B}},
          {"no Esc before the pause", {{"\x1b", 0}}, 24, {}},
          {"Esc, pause, then a letter", {{"\x1b", 0}, {"q", 40}}, 40, {0x011B, 0x1071}},
          {"Esc, pause, then a sequence", {{"\x1b", 0}, {"\x1b[A", 40}}, 40, {0x011B, 0x4800}},
          {"Esc Esc", {{"\x1b\x1b", 0}}, 30, {0x011B, 0x011B}},
          {"Esc Esc Esc", {{"\x1b\x1b\x1b", 0}}, 30, {0x011B, 0x011B, 0x011B}},
          {"Esc, then Alt+Q", {{"\x1b\x1bq", 0}}, 0, {0x011B, 0x1000}},
          {"Esc, then Alt+O alone", {{"\x1b\x1bO", 0}}, 30, {0x011B, 0x1800}},
          {"Esc Esc Enter", {{"\x1b\x1b\r", 0}}, 0, {0x011B, 0x011B, 0x1C0D}},
          {"Esc then a key without Alt code", {{"\x1b\r", 0}}, 0, {0x011B, 0x1C0D}},
          {"ESC O alone is Alt+O", {{"\x1bO", 0}}, 30, {0x1800}},
          {"unfinished sequence is dropped", {{"\x1b[1", 0}}, 30, {}},
          {"unknown sequence is dropped", {{"\x1b[99~x", 0}}, 0, {0x2D78}},
          {"cursor report is no key", {{"\x1b[12;40R", 0}}, 0, {}},
          {"mouse report is no key", {{"\x1b[<0;3;4M", 0}}, 0, {}},
          {"control byte breaks a sequence", {{"\x1b[1\r", 0}}, 0, {0x1C0D}},
      },
      true);
}

// These characters carry scan code 0: é becomes code page byte 0x82 and so 0x0082. A character
// outside the code page or a malformed byte gives no key, but the ASCII byte that breaks off a
// character is kept: C3 is lost and 'c' arrives.
TEST(KeyDecoder, Utf8CharactersBecomeTheirCodePageByte) {
  Expect({
          {"e acute", {{"\xC3\xA9", 0}}, 0, {0x0082}},
          {"box drawing and no-break space", {{"\xE2\x94\x80\xC2\xA0", 0}}, 0, {0x00C4, 0x00FF}},
          {"no such character", {{"\xE2\x82\xAC" "a", 0}}, 0, {0x1E61}},  // the euro sign
          {"overlong and stray bytes", {{"\xC0\xAF\x80\xFF" "b", 0}}, 0, {0x3062}},
          {"broken off by ASCII", {{"\xC3" "c", 0}}, 0, {0x2E63}},
      },
      true);
}

// Without UTF-8 the top bit means Alt: 0xF1 is 0x80 plus 'q', hence Alt+Q. 0x8D and 0xA0 are Enter
// and space with that bit; they have no Alt code here and are dropped. The two modes exclude each
// other, since UTF-8 uses the same bytes for parts of characters.
TEST(KeyDecoder, MetaBitIsAltWithoutUtf8) {
  Expect({
          {"Alt+Q Alt+1", {{"\xF1\xB1", 0}}, 0, {0x1000, 0x7800}},
          {"meta on other bytes", {{"\x8D\xA0" "a", 0}}, 0, {0x1E61}},
      },
      false);
}

// Compares the events themselves, because Decode would show Break and Suspend alike. They keep
// their place in the input and carry code 0.
TEST(KeyDecoder, CtrlCAndCtrlZAreEventsNotKeys) {
  KeyDecoder decoder(true, 25);
  std::vector<KeyEvent> events;
  for (unsigned char c : std::string("a\x03\x1A")) decoder.Feed(c, 0, events);
  std::vector<KeyEvent> expected = {{KeyEvent::Key, 0x1E61}, {KeyEvent::Break, 0}, {KeyEvent::Suspend, 0}};
  EXPECT_EQ(events, expected);
}

// A paste is one event (shown as FFFF) and none of its bytes are keys; its
// brackets may come split across reads, and a lost closing bracket ends it
// after a second in which nothing came.
TEST(KeyDecoder, ABracketedPasteIsOneEventAndNoKeys) {
  constexpr uint16_t Pasted = 0xFFFF;
  // The second of silence starts again with each byte: "y" at 999 and the closing bracket at 1998
  // are both still in time, while an "f" at 1000 after a byte at 0 ends the paste and is a key
  // again. Ctrl-C and Ctrl-Z inside a paste raise no event either, and ESC [201x does not close
  // it, as only the full closing bracket does.
  Expect({
          {"whole", {{"a\x1b[200~adue k\r\x1b[B\x03\x1a\x1b[201~b", 0}}, 0, {0x1E61, Pasted, 0x3062}},
          {"split across reads, brackets too", {{"\x1b[20", 0}, {"0~x\x1b[2", 5}, {"01~", 10}, {"c", 10}}, 10,
           {Pasted, 0x2E63}},
          {"ESCs and false ends inside", {{"\x1b[200~\x1b\x1b[20\x1b[201x\x1b[201~d", 0}}, 0, {Pasted, 0x2064}},
          {"pauses under a second go on", {{"\x1b[200~x", 0}, {"y", 999}, {"\x1b[201~e", 1998}}, 1998,
           {Pasted, 0x1265}},
          {"a lost end: a second of silence", {{"\x1b[200~xyz", 0}, {"f", 1000}}, 1000, {Pasted, 0x2166}},
          {"a lost end with nothing after", {{"\x1b[200~xyz", 0}}, 5000, {Pasted}},
          {"a stray end is no key", {{"\x1b[201~g", 0}}, 0, {0x2267}},
      },
      true);
  KeyDecoder decoder(true, 25);
  std::vector<KeyEvent> events;
  for (unsigned char c : std::string("\x1b[200~x")) decoder.Feed(c, 100, events);
  // The event comes while the paste is still open, so whoever receives it cannot take it as a sign
  // that the paste is over.
  EXPECT_EQ(events, (std::vector<KeyEvent>{{KeyEvent::Paste, 0}}));
  // The last byte came at 100, and a paste waits 1000 ms rather than the 25 given for a lone ESC.
  EXPECT_EQ(decoder.Deadline(), 1100) << "the wait that ends a paste whose end is lost";
}

// A deadline of -1 means that nothing is pending and no wait is needed. An ESC at 100 with a pause
// of 40 is due at 140: Expire leaves it alone at 139, delivers it at exactly 140, and the deadline
// goes back to -1.
TEST(KeyDecoder, DeadlineIsThePauseAfterThePendingByte) {
  KeyDecoder decoder(true, 40);
  std::vector<KeyEvent> events;
  EXPECT_EQ(decoder.Deadline(), -1);
  decoder.Feed(0x1B, 100, events);
  EXPECT_EQ(decoder.Deadline(), 140);
  decoder.Expire(139, events);
  EXPECT_TRUE(events.empty());
  decoder.Expire(140, events);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, 0x011B);
  EXPECT_EQ(decoder.Deadline(), -1);
}

}  // namespace
