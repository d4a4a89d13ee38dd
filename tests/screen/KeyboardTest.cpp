// The key poll, the flush, ForceEsc and the shift-state indicators.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/Bios.h"
#include "platform/headless/Headless.h"
#include "screen/Keyboard.h"
#include "screen/Video.h"
#include "support/FreshMachine.h"
#include "support/HeadlessScreen.h"
#include "support/Keys.h"

using namespace headless_screen;

namespace {

constexpr uint16_t Filler = 0x1E78;  // 'x', yellow on blue
// The lock bits as the BIOS keeps them in its shift flags; ShiftState holds them in the same
// places.
constexpr uint8_t ScrollLock = 0x10, NumLock = 0x20, CapsLock = 0x40;

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override { StartMachine(); }
};

// ForceEsc is answered ahead of the queue and uses up no key, so 'a' is still there for the next
// poll. FlushKeyboard has to drop both the pending Esc and the waiting F1, or a stale key would
// answer a later question.
TEST_F(Keyboard, ForceEscAnswersOnePollAndLeavesTheKeysWaiting) {
  HeadlessScript({headless::Key(keys::Typed('a')), headless::Key(keys::F1)});
  ForceEsc = 1;
  EXPECT_EQ(PollKey(), BiosEsc);
  EXPECT_EQ(ForceEsc, 0);
  EXPECT_EQ(PollKey(), keys::Typed('a'));
  ForceEsc = 1;
  FlushKeyboard();
  EXPECT_EQ(ForceEsc, 0);
  EXPECT_FALSE(BiosKeyAvailable());
  EXPECT_EQ(PollKey(), 0);
  HeadlessScript({headless::Key(keys::F1)});
  EXPECT_EQ(PollKey(), KeyF1);
}

// The flags are set before the first poll, yet ShiftState stays 0 while a key is returned. It is
// the poll that finds nothing that copies them.
TEST_F(Keyboard, OnlyAnEmptyPollSamplesTheShiftState) {
  HeadlessSetShiftFlags(NumLock | ScrollLock);
  HeadlessScript({headless::Key(keys::Esc)});
  EXPECT_EQ(PollKey(), keys::Esc);
  EXPECT_EQ(ShiftState, 0);
  EXPECT_EQ(PollKey(), 0);
  EXPECT_EQ(ShiftState, NumLock | ScrollLock);
}

class Indicators : public Keyboard {
 protected:
  void SetUp() override {
    Keyboard::SetUp();
    FillRows(24, 24, Filler);
  }
  // Columns 60 to 76 take in the three fields, NUM at 61, CAPS at 65 and SCROLL at 70, with one
  // filler cell on each side to show a field written too wide.
  static std::string Fields() { return Text(24, 60, 76); }
};

TEST_F(Indicators, AllOffWritesTheNumAndCapsBlanksOnly) {
  ShowIndicators();
  EXPECT_EQ(Fields(), "x   x    xxxxxxxx");
  EXPECT_EQ(Attr(24, 61), 0x07);
  EXPECT_EQ(Attr(24, 68), 0x07);
  EXPECT_EQ(Attr(24, 70), 0x1E);
}

TEST_F(Indicators, ScrollIsRewrittenOnlyWhenItChanges) {
  ShiftState = NumLock | ScrollLock;
  ShowIndicators();
  EXPECT_EQ(Fields(), "xNUMx    xSCROLLx");
  EXPECT_EQ(Attr(24, 61), 0x70);
  EXPECT_EQ(Attr(24, 75), 0x70);

  // Painting over the row shows which fields the second call writes: NUM and the CAPS blanks come
  // back, SCROLL does not.
  FillRows(24, 24, Filler);
  ShowIndicators();
  EXPECT_EQ(Fields(), "xNUMx    xxxxxxxx");

  // Scroll Lock goes from on to off here, so its six cells are blanked once in 0x07.
  ShiftState = CapsLock;
  ShowIndicators();
  EXPECT_EQ(Fields(), "x   xCAPSx      x");
  EXPECT_EQ(Attr(24, 72), 0x07);
}

TEST_F(Indicators, DrawIndicatorLeavesThePositionAndTextAttr) {
  SetCursor(3, 4);
  SetTextAttr(0x1F00);
  DrawIndicator(10, "ABCDEFGHIJKLM", 0x4F00);  // at most ten characters
  EXPECT_EQ(Text(24, 9, 21), "xABCDEFGHIJxx");
  EXPECT_EQ(Attr(24, 10), 0x4F);
  EXPECT_EQ(CursorRow, 3);
  EXPECT_EQ(CursorCol, 4);
  EXPECT_EQ(TextAttr, 0x1F00);
}

}  // namespace
