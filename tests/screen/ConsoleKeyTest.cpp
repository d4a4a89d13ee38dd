// The console key read and its help key hook.
#include <gtest/gtest.h>

#include "platform/headless/Headless.h"
#include "screen/ConsoleKey.h"
#include "support/FreshMachine.h"
#include "support/Keys.h"

using namespace keys;

namespace {

TEST(GetKeyWithHelp, ReturnsConsoleFormCodes) {
  struct Case {
    uint16_t bios;
    KeyCode console;
  };
  const Case cases[] = {
      {Typed('a'), 0x0061}, {Typed('A'), 0x0041}, {Typed('1'), 0x0031}, {Enter, KeyEnter},
      {Esc, KeyEsc},        {Backspace, KeyBackspace}, {Space, KeySpace}, {0x0082, 0x0082},
      {Down, KeyDown},      {F2, KeyF2},          {Home, KeyHome},      {0x1000, 0x1000},  // Alt+Q
  };
  StartMachine();
  for (const Case& c : cases) HeadlessScript({Key(c.bios)});
  for (const Case& c : cases) EXPECT_EQ(GetKeyWithHelp(), c.console) << std::hex << c.bios;
}

// The hook runs inside the read, once for each F1, and is never handed the key.
TEST(GetKeyWithHelp, F1RunsTheInstalledHookAndTheReadGoesOn) {
  static int helpShown;
  helpShown = 0;
  StartMachine();
  HeadlessScript({Key(F1), Key(F1), Key(Typed('x'))});
  HelpHook = [] { ++helpShown; };
  EXPECT_EQ(GetKeyWithHelp(), 'x');
  EXPECT_EQ(helpShown, 2);
}

TEST(GetKeyWithHelp, WithoutAHookF1IsAKeyLikeAnyOther) {
  StartMachine();
  HeadlessScript({Key(F1)});
  EXPECT_EQ(GetKeyWithHelp(), KeyF1);
}

}  // namespace
