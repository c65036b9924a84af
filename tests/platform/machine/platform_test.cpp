/*
 * Drives the platform layer through a scripted machine with a virtual clock. Keys and mouse events
 * are queued with a time, Idle or Delay moves the clock on, and the tests then read the keyboard,
 * mouse, timer, memory and console state that results.
 */
#include "platform/machine/platform.h"

#include <gtest/gtest.h>

#include "support/scripted_machine.h"

namespace zentrel {
namespace {

using test::ScriptedMachine;

TEST(PlatformKeyboard, ExtendedKeyReadsZeroThenScanWithItsShiftState) {
  ScriptedMachine m;
  // 328 is 256 + 72: the key reads as 0 and then 72. The 100 on top shows up as the left shift
  // state, which lasts until the next key is read.
  m.Key(328 + 100);  // Shift-Up
  m.Key('a');
  m.platform.Idle();
  ASSERT_TRUE(m.platform.KeyPressed());
  EXPECT_EQ(m.platform.ReadKey(), 0);
  EXPECT_EQ(m.platform.ReadKey(), 72);
  EXPECT_TRUE(m.platform.ShiftState() & kLeftShift);
  EXPECT_EQ(m.platform.ReadKey(), 'a');
  EXPECT_EQ(m.platform.ShiftState(), 0);
}

TEST(PlatformKeyboard, IdleSleepsUntilAKeyAndMovesTheVirtualClockToIt) {
  ScriptedMachine m;
  m.at_ms = 5000;
  m.Key(13);
  m.platform.Idle();
  EXPECT_TRUE(m.platform.KeyPressed());
  EXPECT_EQ(m.host.Now(), 5000u);
  m.platform.Idle();  // a key is there: no sleep
  EXPECT_EQ(m.host.Now(), 5000u);
}

TEST(PlatformKeyboard, KeyPressedAnswersAtOnce) {
  ScriptedMachine m;
  EXPECT_FALSE(m.platform.KeyPressed()) << "nothing scripted, and no wait for it";
  m.at_ms = 5000;
  m.Key('k');
  const uint64_t now = m.host.Now();
  EXPECT_FALSE(m.platform.KeyPressed()) << "the key comes later";
  EXPECT_EQ(m.host.Now(), now);
}

TEST(PlatformKeyboard, RunningOutOfScriptIsAClearFailure) {
  ScriptedMachine m;
  EXPECT_THROW(m.platform.Idle(), ScriptExhausted);
}

TEST(PlatformTimer, TicksCountFromMidnightAndWrap) {
  ScriptedMachine m;
  // The clock starts 100 ms before midnight and the delay of 200 ms ends 100 ms after it. At about
  // 18.2 ticks a second that is one or two ticks, hence the bound of 3.
  m.host.SetStartTimeOfDay(24u * 3600u * 1000u - 100u);
  const uint32_t before = m.platform.Ticks();
  EXPECT_GT(before, 1573000u);
  m.platform.Delay(200);
  EXPECT_LT(m.platform.Ticks(), 3u);
}

TEST(PlatformMouse, PressAndReleaseInOneLookAreSeenOneAfterTheOther) {
  ScriptedMachine m;
  m.host.MouseAt(100, kLeftButton, 75, 20);
  m.host.MouseAt(100, 0, 75, 20);
  int buttons = 0;
  ASSERT_TRUE(m.platform.MouseReset(buttons));
  EXPECT_EQ(buttons, 3);
  // The key lies far behind the mouse events, so that KeyPressed being false after Idle shows that
  // the press ended the sleep.
  m.host.KeyAt(5000, KeyStroke{'x', 0, 0});
  m.platform.Idle();  // wakes for the press
  EXPECT_FALSE(m.platform.KeyPressed());
  uint8_t state = 0;
  int x = 0, y = 0;
  m.platform.MouseGetState(state, x, y);
  EXPECT_EQ(state, kLeftButton);
  EXPECT_EQ(x / 8 + 1, 75);
  EXPECT_EQ(y / 8 + 1, 20);
  m.platform.Delay(100);
  // Asking for the releases also clears their count, so the second call answers 0.
  EXPECT_EQ(m.platform.MouseReleaseInfo(0, x, y), 1);
  EXPECT_EQ(m.platform.MouseReleaseInfo(0, x, y), 0);
}

TEST(PlatformMemory, BlocksCountAgainstFreeMemory) {
  ScriptedMachine m;
  m.platform.SetFreeMemory(1000);
  {
    // The block takes 600 of 1000, so 400 are left and a request for 500 gets an empty block. The
    // end of the scope gives the 600 back.
    MemoryBlock a = m.platform.Allocate(600);
    EXPECT_TRUE(a);
    EXPECT_EQ(m.platform.MaxAvail(), 400u);
    EXPECT_FALSE(m.platform.Allocate(500));
  }
  EXPECT_EQ(m.platform.MaxAvail(), 1000u);
}

TEST(PlatformConsole, WritesAtTheCursorAndKeepsTheText) {
  ScriptedMachine m;
  m.platform.ConsoleClear();
  m.platform.ConsoleWrite("Exit from Setup\n\n");
  EXPECT_EQ(m.Text(1, 1, 15), "Exit from Setup");
  EXPECT_EQ(m.Text(2), std::string(80, ' '));
  EXPECT_EQ(m.platform.ConsoleText(), "Exit from Setup\n\n");
  int c, r;
  uint8_t s, e;
  m.platform.GetCursor(c, r, s, e);
  // Two line feeds lead from row 1 to column 1 of row 3.
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 3);
}

TEST(PlatformExit, EndsWithTheStatus) {
  ScriptedMachine m;
  try {
    // Exit leaves by an exception here, so FAIL is reached only if it returned.
    m.platform.Exit(7);
    FAIL();
  } catch (const ScriptedExit& e) {
    EXPECT_EQ(e.status, 7);
  }
}

}  // namespace
}  // namespace zentrel
