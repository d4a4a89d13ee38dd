// Cursor keys with Ctrl, Alt and Shift as an xterm and rxvt send them, at
// each of the program's key readers on a real pseudo-terminal: Ctrl and Alt
// give the extended keyboard's own codes, which no reader takes, so each
// beeps and changes nothing; Shift gives the plain key.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/Installation.h"
#include "support/PtyTerminal.h"

using namespace e2e;

namespace {

// Modified forms of the key `final` (A-D, H, F) or of CSI `number` ~.
struct Forms {
  std::vector<std::string> refused;  // Ctrl, Alt, Ctrl+Alt, rxvt's Alt
  std::string shifted;
};

Forms Lettered(char final) {
  const std::string f(1, final);
  return {{"\x1b[1;5" + f, "\x1b[1;3" + f, "\x1b[1;7" + f, "\x1b\x1b[" + f}, "\x1b[1;2" + f};
}

Forms Numbered(char number) {
  const std::string n(1, number);
  return {{"\x1b[" + n + ";5~", "\x1b[" + n + ";3~", "\x1b[" + n + "^", "\x1b\x1b[" + n + "~"}, "\x1b[" + n + ";2~"};
}

// Every refused form beeps once and leaves the screen as it was; the shifted
// form leaves the screen as the plain key does.
void ExpectRefusedAndShifted(PtyTerminal& term, const Forms& forms, std::string_view plain, std::string_view back,
                             const std::string& where) {
  const ScreenImage before = Image(term);
  for (const std::string& key : forms.refused) {
    const int bells = term.Bells() + 1;
    term.Send(key);
    ASSERT_TRUE(term.WaitFor(where + ": a bell", [&] { return term.Bells() == bells; }));
    ASSERT_TRUE(WaitForScreen(term, before)) << where;
  }
  term.Send(plain);
  ASSERT_TRUE(term.WaitFor(where + ": the plain key acts", [&] { return !SameScreen(before, Image(term)); }));
  const ScreenImage moved = Image(term);
  term.Send(back);
  ASSERT_TRUE(WaitForScreen(term, before)) << where;
  const int bells = term.Bells();
  term.Send(forms.shifted);
  EXPECT_TRUE(WaitForScreen(term, moved)) << where << ": Shift with the key";
  EXPECT_EQ(term.Bells(), bells) << where;
  term.Send(back);
  ASSERT_TRUE(WaitForScreen(term, before)) << where;
}

TEST(ModifiedKeysEndToEnd, CtrlAndAltCursorKeysAreRefusedAndShiftIsThePlainKey) {
  Installation inst;
  inst.MakeUserFile(Serials(1001, 37));
  inst.Claim("ALICE", "1002");
  inst.Claim("BOB", "1003");
  PtyTerminal term(inst.Options());
  ASSERT_TRUE(WaitForMenu(term, 0));

  ExpectRefusedAndShifted(term, Lettered('C'), ptykeys::Right, ptykeys::Left, "menu, Right");
  ExpectRefusedAndShifted(term, Lettered('F'), ptykeys::End, ptykeys::Home, "menu, End");

  term.Send("u");
  ASSERT_TRUE(term.WaitForText(6, 1, "│ 1002 │"));
  ExpectRefusedAndShifted(term, Lettered('B'), ptykeys::Down, ptykeys::Up, "pick list, Down");
  ExpectRefusedAndShifted(term, Numbered('6'), ptykeys::PgDn, ptykeys::PgUp, "pick list, PgDn");
  term.Send(ptykeys::Esc);
  ASSERT_TRUE(WaitForMenu(term, 2));

  term.Send("a");
  ASSERT_TRUE(term.WaitForText(2, 2, "Enter drive letter for K&V Disk 1:"));
  const ScreenImage prompt = Image(term);
  for (const std::string& key : Lettered('D').refused) {
    const int bells = term.Bells() + 1;
    term.Send(key);
    ASSERT_TRUE(term.WaitFor("drive prompt: a bell", [&] { return term.Bells() == bells; }));
  }
  EXPECT_TRUE(SameScreen(prompt, Image(term)));
  term.Send(ptykeys::Esc);
  ASSERT_TRUE(WaitForMenu(term, 0));

  // The status display takes a key a pass (about a second) later.
  ASSERT_TRUE(ShowStatusOfSeat1001(term));
  ExpectRefusedAndShifted(term, Numbered('6'), ptykeys::PgDn, ptykeys::PgUp, "status, PgDn");
}

}  // namespace
