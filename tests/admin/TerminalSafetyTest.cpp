// User IDs come from the shared file, written by any workstation: whatever
// bytes they hold must show as code page 437 glyphs and never reach the
// terminal as control sequences. The IDs here are written straight into the
// records' ID fields, then listed by the real program on a pseudo-terminal,
// and every byte the program wrote is checked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/terminal/FlushMarker.h"
#include "platform/core/Glyphs.h"
#include "support/Installation.h"
#include "support/PtyTerminal.h"

using namespace e2e;

namespace {

constexpr int FirstSerial = 3001;

// 16-byte IDs (no NUL, so all 16 show): terminal commands spelled in raw
// bytes, every C0 control and DEL, every byte from 0x80 up, and C1 controls
// both raw and encoded as UTF-8.
std::vector<std::string> HostileIds() {
  std::vector<std::string> ids = {
      std::string("\x1b[2J\x1b]0;PWNED\x07!!", 16),    // clear the screen, set the window title
      std::string("\x1b" "c\x1b[?1049l\x1b[?25h", 16),  // reset, leave the screen, show the cursor
      std::string("\x9b" "2J\x9d" "0;PWNED\x07\x90q\x9c\x85", 16),  // the same as raw C1 bytes
      std::string("\xc2\x9b" "2J\xc2\x9d" "0;PW\x07\xe2\x80\xae!?", 16),  // C1 and RLO in UTF-8
  };
  std::string controls;
  for (int byte = 0x01; byte <= 0x1F; ++byte) controls += char(byte);
  controls += '\x7f';
  ids.push_back(controls.substr(0, 16));
  ids.push_back(controls.substr(16));
  for (int first = 0x80; first < 0x100; first += 16) {
    std::string high;
    for (int byte = first; byte < first + 16; ++byte) high += char(byte);
    ids.push_back(high);
  }
  for (const std::string& id : ids) EXPECT_EQ(id.size(), 16u);
  return ids;
}

// The output as the terminal would parse it: every escape is a CSI sequence,
// a character-set choice, a keypad mode or the flush marker (no OSC, DCS or
// reset); the only other controls are those that move the cursor (and SO/SI
// where the alternate character set is used); bytes from 0x80 are whole
// UTF-8 characters outside the C1 range, or absent without UTF-8.
testing::AssertionResult OnlyTheProgramsOwnControls(std::string output, bool utf8) {
  for (size_t at; (at = output.find(FlushMarker)) != std::string::npos;) output.erase(at, FlushMarker.size());
  auto where = [&](size_t i) {
    std::string context;
    for (size_t j = i >= 8 ? i - 8 : 0; j < std::min(output.size(), i + 16); ++j) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "%02X ", unsigned(uint8_t(output[j])));
      context += hex;
    }
    return " at byte " + std::to_string(i) + ": " + context;
  };
  for (size_t i = 0; i < output.size();) {
    uint8_t c = uint8_t(output[i]);
    if (c == 0x1B) {
      if (i + 1 >= output.size()) return testing::AssertionFailure() << "a lone ESC at the end";
      char next = output[i + 1];
      size_t end = i + 2;
      if (next == '[') {
        while (end < output.size() && uint8_t(output[end]) >= 0x20 && uint8_t(output[end]) <= 0x3F) ++end;
        if (end >= output.size() || uint8_t(output[end]) < 0x40 || uint8_t(output[end]) > 0x7E)
          return testing::AssertionFailure() << "an unfinished CSI sequence" << where(i);
        ++end;
      } else if (next == '(' || next == ')') {
        ++end;
      } else if (std::strchr("78=>", next) == nullptr) {
        return testing::AssertionFailure() << "an escape the program does not send" << where(i);
      }
      i = end;
    } else if (c < 0x20 || c == 0x7F) {
      bool moves = c == '\r' || c == '\n' || c == '\b' || c == '\t';
      bool shift = !utf8 && (c == 0x0E || c == 0x0F);
      if (!moves && !shift) return testing::AssertionFailure() << "control byte " << int(c) << where(i);
      ++i;
    } else if (c < 0x80) {
      ++i;
    } else {
      if (!utf8) return testing::AssertionFailure() << "byte " << int(c) << " without UTF-8" << where(i);
      size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
      if (length == 0 || i + length > output.size())
        return testing::AssertionFailure() << "a byte outside UTF-8" << where(i);
      char32_t code = c & (0x7F >> length);
      for (size_t k = 1; k < length; ++k) {
        uint8_t more = uint8_t(output[i + k]);
        if ((more & 0xC0) != 0x80) return testing::AssertionFailure() << "broken UTF-8" << where(i);
        code = code << 6 | (more & 0x3F);
      }
      if (code >= 0x80 && code <= 0x9F) return testing::AssertionFailure() << "a C1 control in UTF-8" << where(i);
      i += length;
    }
  }
  return testing::AssertionSuccess();
}

struct TerminalKind {
  const char* term;
  const char* locale;
  bool utf8;
};

class HostileUserIds : public testing::TestWithParam<TerminalKind> {};

TEST_P(HostileUserIds, ShowAsGlyphsAndNeverReachTheTerminal) {
  const TerminalKind& kind = GetParam();
  const std::vector<std::string> ids = HostileIds();
  Installation inst;
  inst.MakeUserFile(Serials(FirstSerial, int(ids.size())));
  std::vector<uint8_t> bytes = inst.UserFileBytes();
  ASSERT_EQ(bytes.size(), 4 + 20 * ids.size());
  for (size_t i = 0; i < ids.size(); ++i) std::memcpy(&bytes[4 + 20 * i], ids[i].data(), 16);
  inst.WriteUserFileBytes(bytes);

  PtyOptions options = inst.Options();
  options.env["TERM"] = kind.term;
  options.env["LC_ALL"] = kind.locale;
  PtyTerminal term(options);
  ASSERT_TRUE(term.WaitForText(1, 2, "Add"));
  term.Send("s");
  ASSERT_TRUE(term.WaitForText(2, 32, "Total Users: " + std::to_string(ids.size())));
  const int lastRow = 5 + int(ids.size()) - 1;
  ASSERT_TRUE(term.WaitForText(lastRow, 2, "       " + std::to_string(FirstSerial + int(ids.size()) - 1)));

  for (size_t i = 0; i < ids.size(); ++i) {
    const int row = 5 + int(i);
    EXPECT_EQ(term.Text(row, 2, 12), "       " + std::to_string(FirstSerial + int(i))) << "row " << row;
    for (int k = 0; k < 16; ++k) {
      const uint8_t byte = uint8_t(ids[i][size_t(k)]);
      const std::string shown = term.Cell(row, 16 + k).text;
      if (kind.utf8) {
        EXPECT_EQ(shown, Utf8(Cp437Unicode[byte])) << "byte " << int(byte) << " at row " << row;
        continue;
      }
      // Without UTF-8: the nearest ASCII, or a line or block from the
      // alternate character set (the emulator shows it as Unicode; where the
      // terminal's set has no such glyph, curses puts its own stand-in).
      const NarrowGlyph glyph = Cp437Narrow(byte);
      if (glyph.alternate) {
        EXPECT_TRUE(uint8_t(shown[0]) >= 0x80 || shown == "#") << "byte " << int(byte) << " at row " << row;
      } else {
        EXPECT_EQ(shown, std::string(1, glyph.ch)) << "byte " << int(byte) << " at row " << row;
      }
    }
    EXPECT_EQ(term.Text(row, 32, 41), std::string(10, ' ')) << "row " << row;
  }
  EXPECT_EQ(term.Bells(), 0);

  // The glyph table agrees with these, checked by hand.
  const struct {
    uint8_t byte;
    const char* utf8;
    char ascii;
  } handChecked[] = {{0x01, "☺", 'o'}, {0x07, "•", '*'}, {0x0A, "◙", '#'}, {0x0D, "♪", '*'}, {0x1B, "←", '<'},
                     {0x7F, "⌂", '^'}, {0x80, "Ç", 'C'}, {0x9B, "¢", 'c'}, {0xE1, "ß", 'B'}, {0xFF, "\u00A0", ' '}};
  for (const auto& check : handChecked) {
    EXPECT_EQ(Utf8(Cp437Unicode[check.byte]), check.utf8) << int(check.byte);
    EXPECT_EQ(Cp437Narrow(check.byte).ch, check.ascii) << int(check.byte);
  }

  term.Send(ptykeys::Esc);
  ASSERT_TRUE(term.WaitForText(2, 2, "Display K&V user status"));
  term.Send("e");
  int status = 0;
  ASSERT_TRUE(term.WaitForExit(&status));
  EXPECT_TRUE(ExitedWith(status, 0));

  const std::string& output = term.Output();
  for (const std::string& id : ids) EXPECT_EQ(output.find(id), std::string::npos) << "an ID went out raw";
  for (const char* raw : {"\x1b]0;", "\x1b" "c", "PWNED\x07", "\x9b" "2J", "\xc2\x9b", "\xe2\x80\xae"})
    EXPECT_EQ(output.find(raw), std::string::npos) << "raw bytes of an ID went out";
  EXPECT_TRUE(OnlyTheProgramsOwnControls(output, kind.utf8));
}

INSTANTIATE_TEST_SUITE_P(Terminals, HostileUserIds,
                         testing::Values(TerminalKind{"xterm-256color", "C.UTF-8", true},
                                         TerminalKind{"vt100", "C", false}),
                         [](const testing::TestParamInfo<TerminalKind>& info) {
                           return std::string(info.param.utf8 ? "Utf8" : "Ascii");
                         });

}  // namespace
