#include "platform/terminal/KeyDecoder.h"

#include <array>
#include <cstring>
#include <string_view>

#include "platform/core/Glyphs.h"
#include "platform/core/KeyCodes.h"

namespace {

constexpr uint8_t Esc = 0x1B;
constexpr size_t LongestSequence = 32;  // anything longer is noise

// A bracketed paste, as the terminal marks it once asked to (mode 2004).
constexpr std::string_view PasteStart = "\x1b[200~";
constexpr std::string_view PasteEnd = "\x1b[201~";

constexpr std::array<uint8_t, 128> MakeScanCodes() {
  std::array<uint8_t, 128> scan{};
  for (int c = 0; c < 128; ++c) scan[c] = UsScanCode(char(c));
  return scan;
}
constexpr std::array<uint8_t, 128> ScanCode = MakeScanCodes();

// Control bytes that are keys of their own rather than Ctrl+letter.
struct ControlKey {
  uint8_t byte;
  uint16_t code;
};
constexpr ControlKey ControlKeys[] = {
    {0x00, BiosKey(0x03)},       {0x08, BiosBackspace},    {0x09, BiosTab},
    {0x0A, BiosKey(0x1C, 0x0A)}, {0x0D, BiosEnter}, {0x1C, BiosKey(0x2B, 0x1C)},
    {0x1D, BiosKey(0x1B, 0x1D)}, {0x1E, BiosKey(0x07, 0x1E)}, {0x1F, BiosKey(0x0C, 0x1F)},
    {0x7F, BiosBackspace},
};

uint16_t ControlCode(uint8_t byte) {
  for (const ControlKey& key : ControlKeys)
    if (key.byte == byte) return key.code;
  return BiosKey(ScanCode['a' + byte - 1], byte);  // Ctrl+A .. Ctrl+Z
}

// Alt with a letter or a key of the digit row; 0 for any other key.
uint16_t AltCode(uint8_t byte) {
  if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')) return BiosKey(ScanCode[byte]);
  const char* digitRow = "1234567890-=";
  if (byte != 0)
    if (const char* at = std::strchr(digitRow, byte)) return KeyCode(KeyAltDigitRow + ((at - digitRow) << 8));
  return 0;
}

// Modifier bits as xterm counts them: its parameter is 1 plus these.
constexpr int ShiftBit = 1, AltBit = 2, CtrlBit = 4, MetaBit = 8;

// The keys the PC's extended keyboard gives codes of their own with Ctrl and
// with Alt; with Shift, and every other key with any modifier, stay plain.
struct ModifiedKey {
  uint16_t plain, ctrl, alt;
};
constexpr ModifiedKey ModifiedKeys[] = {
    {KeyHome, BiosKey(0x77), BiosKey(0x97)},  {KeyUp, BiosKey(0x8D), BiosKey(0x98)},     {KeyPgUp, BiosKey(0x84), BiosKey(0x99)},
    {KeyLeft, BiosKey(0x73), BiosKey(0x9B)},  {KeyRight, BiosKey(0x74), BiosKey(0x9D)},  {KeyEnd, BiosKey(0x75), BiosKey(0x9F)},
    {KeyDown, BiosKey(0x91), BiosKey(0xA0)},  {KeyPgDn, BiosKey(0x76), BiosKey(0xA1)},   {KeyInsert, BiosKey(0x92), BiosKey(0xA2)},
    {KeyDelete, BiosKey(0x93), BiosKey(0xA3)},
};

// Alt comes before Ctrl, as the PC's keyboard handler tests them; Meta is Alt.
uint16_t WithModifiers(uint16_t code, int modifiers) {
  for (const ModifiedKey& key : ModifiedKeys)
    if (key.plain == code) {
      if (modifiers & (AltBit | MetaBit)) return key.alt;
      if (modifiers & CtrlBit) return key.ctrl;
    }
  return code;
}

// CSI number, then ~ or, from rxvt, the same keys with Shift, Ctrl or both.
struct NumberedKey {
  int number;
  uint16_t code;
};
constexpr NumberedKey NumberedKeys[] = {
    {1, KeyHome},     {2, KeyInsert},   {3, KeyDelete},   {4, KeyEnd},      {5, KeyPgUp},     {6, KeyPgDn},
    {7, KeyHome},     {8, KeyEnd},      {11, FunctionKey(1)}, {12, FunctionKey(2)}, {13, FunctionKey(3)}, {14, FunctionKey(4)},
    {15, FunctionKey(5)}, {17, FunctionKey(6)}, {18, FunctionKey(7)}, {19, FunctionKey(8)}, {20, FunctionKey(9)}, {21, FunctionKey(10)},
};

struct NumberedFinal {
  char final;
  int modifiers;
};
constexpr NumberedFinal NumberedFinals[] = {{'~', 0}, {'$', ShiftBit}, {'^', CtrlBit}, {'@', CtrlBit | ShiftBit}};

// CSI or SS3 followed by a letter.
struct LetterKey {
  char letter;
  uint16_t code;
};
constexpr LetterKey LetterKeys[] = {
    {'A', KeyUp},      {'B', KeyDown},    {'C', KeyRight},   {'D', KeyLeft},    {'H', KeyHome}, {'F', KeyEnd},
    {'P', FunctionKey(1)}, {'Q', FunctionKey(2)}, {'R', FunctionKey(3)}, {'S', FunctionKey(4)}, {'Z', KeyBackTab},
};
// rxvt's arrows in lower case: with Shift after CSI, with Ctrl after SS3.
constexpr LetterKey RxvtArrows[] = {{'a', KeyUp}, {'b', KeyDown}, {'c', KeyRight}, {'d', KeyLeft}};

template <size_t N>
uint16_t Find(const LetterKey (&keys)[N], char letter) {
  for (const LetterKey& key : keys)
    if (key.letter == letter) return key.code;
  return 0;
}

bool IsFinal(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }
bool IsParameter(uint8_t byte) { return byte >= 0x30 && byte <= 0x3F; }

// "number;modifier", either part missing; anything after the modifier's
// digits (a sub-parameter, a third parameter) is ignored.
struct Parameters {
  int number = 0;
  bool hasNumber = false;
  int modifiers = 0;
  bool valid = true;
};

Parameters ParseParameters(const std::string& text) {
  Parameters result;
  int values[2] = {0, 0};
  size_t field = 0;
  for (char c : text) {
    if (c == ';' && field == 0) {
      field = 1;
      continue;
    }
    if (c < '0' || c > '9') break;
    values[field] = values[field] * 10 + (c - '0');
    if (values[field] > 1000) return {.valid = false};
    result.hasNumber = result.hasNumber || field == 0;
  }
  result.number = values[0];
  if (values[1] >= 2) result.modifiers = values[1] - 1;
  return result;
}

// A finished CSI: parameters then the final byte; prefix holds Alt when
// the sequence came after an extra ESC.
uint16_t CsiCode(const std::string& text, char final, int prefix) {
  if (!text.empty() && !(text[0] >= '0' && text[0] <= ';')) return 0;  // private: reports
  const Parameters parameters = ParseParameters(text);
  if (!parameters.valid) return 0;
  const int modifiers = parameters.modifiers | prefix;
  for (const NumberedFinal& numbered : NumberedFinals) {
    if (numbered.final != final) continue;
    for (const NumberedKey& key : NumberedKeys)
      if (key.number == parameters.number) return WithModifiers(key.code, modifiers | numbered.modifiers);
    return 0;
  }
  // A first parameter other than 1 is no key (a cursor report is CSI row;col R).
  if (parameters.hasNumber && parameters.number != 1) return 0;
  if (uint16_t code = Find(LetterKeys, final)) return WithModifiers(code, modifiers);
  return WithModifiers(Find(RxvtArrows, final), modifiers | ShiftBit);
}

// A finished SS3: an optional modifier digit, then the final byte.
uint16_t Ss3Code(const std::string& digits, char final, int prefix) {
  const Parameters parameters = ParseParameters(";" + digits);
  if (!parameters.valid) return 0;
  const int modifiers = parameters.modifiers | prefix;
  if (uint16_t code = Find(LetterKeys, final)) return WithModifiers(code, modifiers);
  return WithModifiers(Find(RxvtArrows, final), modifiers | CtrlBit);
}

}  // namespace

KeyDecoder::KeyDecoder(bool utf8, int escDelayMs) : utf8_(utf8), escDelayMs_(escDelayMs < 1 ? 1 : escDelayMs) {}

int64_t KeyDecoder::Deadline() const {
  if (inPaste_) return lastByteMs_ + PasteSilenceMs;
  return sequence_.empty() ? -1 : lastByteMs_ + escDelayMs_;
}

void KeyDecoder::Expire(int64_t nowMs, std::vector<KeyEvent>& out) {
  if (inPaste_ && nowMs >= Deadline()) inPaste_ = false;
  if (sequence_.empty() || nowMs < Deadline()) return;
  // A lone ESC is the Esc key, ESC O is Alt+Shift+O; a sequence cut short is
  // dropped, together with an ESC before it.
  uint16_t code = 0;
  if (sequence_.size() == 1) code = BiosEsc;
  if (sequence_ == "\x1bO") code = AltCode('O');
  if (code != 0 && altPrefix_) out.push_back({KeyEvent::Key, BiosEsc});
  Complete(code, out);
}

void KeyDecoder::Feed(uint8_t byte, int64_t nowMs, std::vector<KeyEvent>& out) {
  Expire(nowMs, out);
  if (inPaste_) {
    lastByteMs_ = nowMs;
    SwallowPasted(byte);
  } else if (sequence_.empty()) {
    Start(byte, nowMs, out);
  } else {
    lastByteMs_ = nowMs;
    Continue(byte, nowMs, out);
  }
}

// The closing bracket is the only way out; it may come split across reads.
void KeyDecoder::SwallowPasted(uint8_t byte) {
  if (byte == uint8_t(PasteEnd[pasteEndMatched_])) {
    if (++pasteEndMatched_ == PasteEnd.size()) inPaste_ = false;
  } else {
    pasteEndMatched_ = byte == Esc ? 1 : 0;
  }
}

void KeyDecoder::Complete(uint16_t code, std::vector<KeyEvent>& out) {
  sequence_.clear();
  altPrefix_ = false;
  if (code != 0) out.push_back({KeyEvent::Key, code});
}

void KeyDecoder::Start(uint8_t byte, int64_t nowMs, std::vector<KeyEvent>& out) {
  if (utf8Needed_ > 0) {
    if ((byte & 0xC0) == 0x80) return ContinueUtf8(byte, out);
    utf8Needed_ = 0;  // broken off: the partial character is dropped
  }
  if (byte == Esc) {
    sequence_.assign(1, char(Esc));
    lastByteMs_ = nowMs;
  } else if (byte == 0x03) {
    out.push_back({KeyEvent::Break, 0});
  } else if (byte == 0x1A) {
    out.push_back({KeyEvent::Suspend, 0});
  } else if (byte < 0x20 || byte == 0x7F) {
    out.push_back({KeyEvent::Key, ControlCode(byte)});
  } else if (byte < 0x80) {
    out.push_back({KeyEvent::Key, BiosKey(ScanCode[byte], byte)});
  } else if (!utf8_) {
    if (uint16_t code = AltCode(byte & 0x7F)) out.push_back({KeyEvent::Key, code});
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    utf8Length_ = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    utf8Needed_ = utf8Length_ - 1;
    codePoint_ = byte & (0x7F >> utf8Length_);
  }
  // Other bytes from 0x80 up cannot start a UTF-8 character: dropped.
}

void KeyDecoder::ContinueUtf8(uint8_t byte, std::vector<KeyEvent>& out) {
  codePoint_ = codePoint_ << 6 | (byte & 0x3F);
  if (--utf8Needed_ > 0) return;
  constexpr char32_t Smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  bool valid = codePoint_ >= Smallest[utf8Length_] && codePoint_ <= 0x10FFFF &&
               !(codePoint_ >= 0xD800 && codePoint_ <= 0xDFFF);
  int byteValue = valid ? UnicodeToCp437(codePoint_) : -1;
  if (byteValue > 0) out.push_back({KeyEvent::Key, BiosKey(0, uint8_t(byteValue))});
}

void KeyDecoder::Continue(uint8_t byte, int64_t nowMs, std::vector<KeyEvent>& out) {
  sequence_.push_back(char(byte));
  const size_t length = sequence_.size();
  const char introducer = sequence_[1];
  const int prefix = altPrefix_ ? AltBit : 0;

  if (length == 2) {
    if (byte == '[' || byte == 'O') return;  // CSI or SS3 follows
    if (altPrefix_) {  // the first of two ESCs stood alone after all
      out.push_back({KeyEvent::Key, BiosEsc});
      altPrefix_ = false;
    }
    if (byte == Esc) {  // ESC ESC: perhaps Alt with a cursor key
      altPrefix_ = true;
      sequence_.pop_back();
      return;
    }
    if (uint16_t code = AltCode(byte)) return Complete(code, out);
    // Esc, then a key with no Alt code of its own.
    Complete(BiosEsc, out);
    return Start(byte, nowMs, out);
  }
  if (length > LongestSequence) return Complete(0, out);

  if (introducer == '[' && sequence_[2] == '[') {  // Linux console: ESC [ [ A .. E
    if (length == 3) return;
    return Complete(byte >= 'A' && byte <= 'E' ? FunctionKey(byte - 'A' + 1) : 0, out);
  }
  if (sequence_ == PasteStart) {
    Complete(0, out);
    out.push_back({KeyEvent::Paste, 0});
    inPaste_ = true;
    pasteEndMatched_ = 0;
    return;
  }
  if (introducer == '[') {
    if (IsParameter(byte) || (byte >= 0x20 && byte <= 0x2F && byte != '$')) return;
    if (IsFinal(byte) || byte == '$')
      return Complete(CsiCode(sequence_.substr(2, length - 3), char(byte), prefix), out);
  } else {  // SS3, with an optional modifier digit
    if (byte >= '0' && byte <= '9') return;
    if (IsFinal(byte)) return Complete(Ss3Code(sequence_.substr(2, length - 3), char(byte), prefix), out);
  }
  // A byte that belongs to no sequence ends it unfinished: the sequence is
  // dropped and the byte read as it is.
  Complete(0, out);
  Start(byte, nowMs, out);
}
