/*
 * Checks the platform layer over a host with scripted keys, mouse and clock. Input is queued with
 * a time; Idle and Delay move the virtual clock and take in what is due, and KeyPressed, ReadKey
 * and the mouse calls then answer from that. The keyboard buffer has limits, and whatever does not
 * fit is dropped as whole keys and counted. The last tests cover memory, console and exit.
 */
#include "platform/machine/platform.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scripted_machine.h"

namespace zentrel {
namespace {

using test::ScriptedMachine;

TEST(PlatformKeyboard, ExtendedKeyReadsZeroThenScanWithItsShiftState) {
  ScriptedMachine m;
  // 328 is 256 + 72, so 72 is the scan code read after the 0; the 100 on top adds Shift.
  m.Key(328 + 100);  // Shift-Up
  m.Key('a');
  m.platform.Idle();
  ASSERT_TRUE(m.platform.KeyPressed());
  EXPECT_EQ(m.platform.ReadKey(), 0);
  EXPECT_EQ(m.platform.ReadKey(), 72);
  EXPECT_TRUE(m.platform.ShiftState() & kLeftShift);
  EXPECT_EQ(m.platform.ReadKey(), 'a');
  // The shift state belongs to the key last read, so the plain a clears it.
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
  // Looking for a key must not move the clock, or a program that polls would skip time.
  EXPECT_EQ(m.host.Now(), now);
}

TEST(PlatformKeyboard, RunningOutOfScriptIsAClearFailure) {
  ScriptedMachine m;
  m.host.OnScriptExhausted(nullptr);  // the end itself, without the test machine's report
  // Nothing is left that could wake Idle, so it throws instead of sleeping for ever.
  EXPECT_THROW(m.platform.Idle(), ScriptExhausted);
}

TEST(PlatformKeyboard, AFullBufferDropsWholeKeysAndCountsThem) {
  ScriptedMachine m;
  // 200 keystrokes at once, no two alike in a row: the buffer keeps the first 64.
  std::string sent;
  // The letters change with each stroke, so the limit on a held key plays no part and only the
  // buffer's size counts: 200 - 64 = 136 are dropped.
  for (int i = 0; i < 200; ++i) sent.push_back(static_cast<char>('A' + i % 26));
  for (char c : sent) m.host.KeyAt(1000, KeyStroke{static_cast<uint8_t>(c), 0, 0});
  m.host.KeyAt(3000, KeyStroke{0, 72, 0});  // Up, once there is room again
  m.platform.Idle();
  ASSERT_TRUE(m.platform.KeyPressed());
  std::string read;
  for (int i = 0; i < 64; ++i) read.push_back(static_cast<char>(m.platform.ReadKey()));
  EXPECT_EQ(read, sent.substr(0, 64));
  EXPECT_EQ(m.platform.DroppedKeys(), 136u);
  // The buffer is empty by now, so ReadKey itself waits for the Up that comes at 3000.
  EXPECT_EQ(m.platform.ReadKey(), 0);
  EXPECT_EQ(m.platform.ReadKey(), 72) << "the next key comes whole, never as a part of one";
}

TEST(PlatformKeyboard, AHeldKeyTakesFifteenPlacesOfTheBuffer) {
  ScriptedMachine m;
  // Of the 40 strokes 15 are kept and 25 dropped. The y ends the row of equal keys, so the three x
  // after it are all kept: 15 + 1 + 3 = 19.
  for (int i = 0; i < 40; ++i) m.host.KeyAt(1000, KeyStroke{'x', 0, 0});
  m.host.KeyAt(1000, KeyStroke{'y', 0, 0});
  for (int i = 0; i < 3; ++i) m.host.KeyAt(1000, KeyStroke{'x', 0, 0});
  m.platform.Idle();
  ASSERT_TRUE(m.platform.KeyPressed());
  std::string read;
  while (read.size() < 19) read.push_back(static_cast<char>(m.platform.ReadKey()));
  EXPECT_EQ(read, std::string(15, 'x') + "yxxx");
  EXPECT_EQ(m.platform.DroppedKeys(), 25u);
}

TEST(PlatformKeyboard, OneLookEndsBeforeAStreamThatGoesOnDoes) {
  ScriptedMachine m;
  // Two letters in turn never count as a held key, so it is the look itself that has to stop.
  for (int i = 0; i < 20000; ++i) m.host.KeyAt(1000, KeyStroke{static_cast<uint8_t>('a' + i % 2), 0, 0});
  m.platform.Idle();
  ASSERT_TRUE(m.platform.KeyPressed());
  EXPECT_FALSE(m.host.ScriptEmpty()) << "the look took only a part of the stream";
  EXPECT_EQ(m.platform.ReadKey(), 'a');
}

TEST(PlatformTimer, TicksCountFromMidnightAndWrap) {
  ScriptedMachine m;
  // The clock starts 100 ms before midnight, where the count is near its daily end at about 18.2
  // ticks a second. The delay of 200 ms ends 100 ms into the new day, less than two ticks.
  m.host.SetStartTimeOfDay(24u * 3600u * 1000u - 100u);
  const uint32_t before = m.platform.Ticks();
  EXPECT_GT(before, 1573000u);
  m.platform.Delay(200);
  EXPECT_LT(m.platform.Ticks(), 3u);
}

TEST(PlatformMouse, PressAndReleaseInOneLookAreSeenOneAfterTheOther) {
  ScriptedMachine m;
  // Press and release have the same time, yet the press must be seen first, or a quick click would
  // go unnoticed.
  m.host.MouseAt(100, kLeftButton, 75, 20);
  m.host.MouseAt(100, 0, 75, 20);
  int buttons = 0;
  ASSERT_TRUE(m.platform.MouseReset(buttons));
  EXPECT_EQ(buttons, 3);
  m.host.KeyAt(5000, KeyStroke{'x', 0, 0});
  m.platform.Idle();  // wakes for the press
  EXPECT_FALSE(m.platform.KeyPressed());
  uint8_t state = 0;
  int x = 0, y = 0;
  m.platform.MouseGetState(state, x, y);
  EXPECT_EQ(state, kLeftButton);
  // The mouse position is in units of an eighth of a cell counted from 0, while cells count from
  // 1.
  EXPECT_EQ(x / 8 + 1, 75);
  EXPECT_EQ(y / 8 + 1, 20);
  m.platform.Delay(100);
  EXPECT_EQ(m.platform.MouseReleaseInfo(0, x, y), 1);
  // Asking for the releases also clears their count.
  EXPECT_EQ(m.platform.MouseReleaseInfo(0, x, y), 0);
}

TEST(PlatformMouse, WhatComesAfterAPressWaitsWithTheHost) {
  ScriptedMachine m;
  int buttons = 0;
  ASSERT_TRUE(m.platform.MouseReset(buttons));
  m.host.MouseAt(100, kLeftButton, 10, 5);
  // The keys lie between press and release and are far more than the buffer holds. They count as
  // one held key, so 15 stay and the other 4985 are dropped, but the release must still arrive.
  for (int i = 0; i < 5000; ++i) m.host.KeyAt(100, KeyStroke{0, 80, 0});  // Down
  m.host.MouseAt(100, 0, 10, 5);
  m.platform.Idle();  // wakes for the press, and takes nothing after it
  EXPECT_FALSE(m.platform.KeyPressed());
  EXPECT_FALSE(m.host.ScriptEmpty());
  uint8_t state = 0;
  int x = 0, y = 0;
  m.platform.MouseGetState(state, x, y);
  EXPECT_EQ(state, kLeftButton);
  m.platform.Delay(100);  // the rest arrives: the release is never lost among the keys
  m.platform.MouseGetState(state, x, y);
  EXPECT_EQ(state, 0);
  EXPECT_EQ(m.platform.MouseReleaseInfo(0, x, y), 1);
  EXPECT_EQ(m.platform.DroppedKeys(), 5000u - 15u);
}

TEST(PlatformMemory, BlocksCountAgainstFreeMemory) {
  ScriptedMachine m;
  m.platform.SetFreeMemory(1000);
  {
    MemoryBlock a = m.platform.Allocate(600);
    EXPECT_TRUE(a);
    EXPECT_EQ(m.platform.MaxAvail(), 400u);
    // Only 400 are left, so the request for 500 gives an empty block and takes nothing.
    EXPECT_FALSE(m.platform.Allocate(500));
  }
  // The block gave its 600 back when it went out of scope.
  EXPECT_EQ(m.platform.MaxAvail(), 1000u);
}

TEST(PlatformConsole, WritesAtTheCursorAndKeepsTheText) {
  ScriptedMachine m;
  m.platform.ConsoleClear();
  // The first line break ends row 1 and the second leaves row 2 empty, so the cursor stops at
  // column 1 of row 3.
  m.platform.ConsoleWrite("Exit from Setup\n\n");
  EXPECT_EQ(m.Text(1, 1, 15), "Exit from Setup");
  EXPECT_EQ(m.Text(2), std::string(80, ' '));
  EXPECT_EQ(m.platform.ConsoleText(), "Exit from Setup\n\n");
  int c, r;
  uint8_t s, e;
  m.platform.GetCursor(c, r, s, e);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 3);
}

TEST(PlatformExit, EndsWithTheStatus) {
  ScriptedMachine m;
  try {
    m.platform.Exit(7);
    // On the scripted machine Exit throws the status instead of ending the process; this line is
    // reached only if it returns.
    FAIL();
  } catch (const ScriptedExit& e) {
    EXPECT_EQ(e.status, 7);
  }
}

}  // namespace
}  // namespace zentrel
