/*
 * Feeds scripted keystrokes and mouse reports to KeyInput in virtual time and checks the codes it
 * records, often with the millisecond at which they arrive. A machine is set up and StartKeyboard
 * called before Keys() is used; hooks and settings follow, then each WaitForInput yields one code,
 * read through LastCode. Clicks are watched for a while before they are reported, so their codes
 * come later than the press.
 */
#include "input/key_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "input/keyboard_module.h"
#include "input/mouse_device.h"
#include "support/scripted_machine.h"

namespace zentrel {
namespace {

// A code with the virtual time at which WaitForInput returned it.
struct Got {
  KeyCode code;
  uint64_t at_ms;
  friend bool operator==(const Got&, const Got&) = default;
};
// GoogleTest uses this to print a mismatch as code and time, such as 513@1100.
std::ostream& operator<<(std::ostream& os, const Got& g) { return os << g.code << "@" << g.at_ms; }

// Calls WaitForInput until it returns `stop` (at most 100 times).
std::vector<Got> ReadUntil(ScriptedHost& host, KeyCode stop) {
  // The stop code is part of the result. The limit of 100 ends the loop when a wrong stream of
  // codes never contains it.
  std::vector<Got> got;
  for (int i = 0; i < 100; ++i) {
    Keys().WaitForInput();
    got.push_back({Keys().LastCode(), host.Now()});
    if (got.back().code == stop) break;
  }
  return got;
}

// A scripted machine whose mouse has the given number of buttons.
struct MouseMachine {
  // The comma expression sets the mouse up before Platform is constructed from host. It relies on
  // host and files being declared before platform, since members are initialised in the order of
  // declaration.
  explicit MouseMachine(int buttons) : platform((host.SetMouse(true, buttons), host), files) {
    InstallPlatform(&platform);
    StartKeyboard();
  }
  // Runs before the members are destroyed, so no pointer to a dead Platform stays installed.
  ~MouseMachine() { InstallPlatform(nullptr); }
  ScriptedHost host;
  MemoryFileSystem files;
  Platform platform;
};

TEST(KeyInput, KeystrokesGiveTheirCodes) {
  struct Case {
    uint16_t sent;
    uint8_t shift;
    KeyCode expected;
  };
  // A modifier shifts the code of a cursor-block key: Up is 328, 428 with Shift (+100) and 408
  // with Alt (+80), and End, 335, becomes 455 with Ctrl (+120). If several are held, Alt goes
  // before Shift and Shift before Ctrl, so Home with Shift and Ctrl gives 327 + 100 = 427. Other
  // keys keep their code, as 'a' with Shift stays 97.
  const Case cases[] = {
      {kKeyEnter, 0, 13},
      {'a', kLeftShift, 97},
      {kKeyF10, 0, 324},
      {kKeyUp, 0, 328},
      {kKeyUp, kLeftShift, 428},
      {kKeyDel, kRightShift, 439},
      {kKeyEnd, kCtrl, 455},
      {kKeyHome, kAlt, 407},
      {kKeyCtrlHome, kCtrl, 375},  // scan 119: outside the cursor block, not adjusted
      {kKeyUp, kAlt | kLeftShift | kCtrl, 408},
      {kKeyHome, kRightShift | kCtrl, 427},
      {kKeyShiftTab, kLeftShift, 271},
      {kKeyCtrlF5, kCtrl, 354},
      {kKeyAltD, kAlt, 288},
  };
  test::ScriptedMachine m;
  StartKeyboard();
  // The whole script is queued first; each wait in the next loop then takes one keystroke, in the
  // same order.
  for (const Case& c : cases) m.Key(c.sent, c.shift);
  for (const Case& c : cases) {
    Keys().WaitForInput();
    EXPECT_EQ(Keys().LastCode(), c.expected) << "sent " << c.sent << " shift " << int(c.shift);
  }
}

TEST(KeyInput, ModifierQueriesReadTheShiftStateOfTheLastKeystroke) {
  test::ScriptedMachine m;
  StartKeyboard();
  m.Key('a', kAlt | kRightShift);
  m.Key('b', kCtrl);
  Keys().WaitForInput();
  // The 'b' with Ctrl is already in the script but not yet read, so it does not count here.
  EXPECT_TRUE(Keys().AltPressed());
  EXPECT_TRUE(Keys().ShiftPressed());
  EXPECT_FALSE(Keys().CtrlPressed());
  Keys().WaitForInput();
  EXPECT_FALSE(Keys().AltPressed());
  EXPECT_FALSE(Keys().ShiftPressed());
  EXPECT_TRUE(Keys().CtrlPressed());
}

// One scripted run of the mouse with the codes it must give.
struct ClickCase {
  const char* name;
  // Each report gives the complete set of buttons held from that time on, so 0 means all are let
  // go.
  std::vector<std::pair<uint64_t, uint8_t>> reports;  // time, buttons held
  std::vector<Got> expected;                           // before the Esc at 2000
  // Switches on the longer double-click window.
  bool slow = false;
};

// Makes GoogleTest show the case name instead of the raw bytes of the struct.
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

constexpr uint8_t L = kLeftButton, R = kRightButton, M = kMiddleButton;

class KeyInputClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(KeyInputClicks, GiveTheirCodesAtTheirTimes) {
  const ClickCase& c = GetParam();
  test::ScriptedMachine m;
  StartKeyboard();
  Keys().SetSlowDoubleClick(c.slow);
  for (auto [at, buttons] : c.reports) m.host.MouseAt(at, buttons, 10, 5);
  // Ends ReadUntil well after the last report, so a surplus code from the mouse would still be
  // caught by the comparison.
  m.host.KeyAt(2000, KeyStroke{27, 1, 0});
  std::vector<Got> expected = c.expected;
  expected.push_back({kKeyEsc, 2000});
  EXPECT_EQ(ReadUntil(m.host, kKeyEsc), expected);
}

// With the normal window the first code comes 100 ms after the press. A button still held then
// repeats every 20 ms: LeftHeld, let go at 1200, gives six codes from 1100 to 1200. Two clicks
// inside the window give a single code, ten higher for left and right, as 523 for 513. In the slow
// case the code waits until 1350, 350 ms after the press, which leaves room for the second click
// at 1200.
INSTANTIATE_TEST_SUITE_P(
    Rules, KeyInputClicks,
    ::testing::Values(
        ClickCase{"QuickLeftClick", {{1000, L}, {1030, 0}}, {{513, 1100}}},
        ClickCase{"TwoLeftClicksInTheWindow",
                  {{1000, L}, {1020, 0}, {1040, L}, {1060, 0}},
                  {{523, 1100}}},
        ClickCase{"RightClick", {{1000, R}, {1030, 0}}, {{514, 1100}}},
        ClickCase{"RightDoubleClick", {{1000, R}, {1020, 0}, {1040, R}, {1060, 0}}, {{524, 1100}}},
        ClickCase{"MiddleDoubleClick", {{1000, M}, {1020, 0}, {1040, M}, {1060, 0}}, {{525, 1100}}},
        ClickCase{"LeftAndRightTogether", {{1000, L | R}, {1050, 0}}, {{516, 1100}}},
        ClickCase{"LeftAndMiddle", {{1000, L | M}, {1050, 0}}, {{517, 1100}}},
        ClickCase{"RightAndMiddle", {{1000, R | M}, {1050, 0}}, {{518, 1100}}},
        ClickCase{"AllThree", {{1000, L | R | M}, {1050, 0}}, {{519, 1100}}},
        ClickCase{"LeftHeld",
                  {{1000, L}, {1200, 0}},
                  {{513, 1100}, {513, 1120}, {513, 1140}, {513, 1160}, {513, 1180}, {513, 1200}}},
        ClickCase{"RightHeldAfterTheLeftIsLetGo",
                  {{1000, L | R}, {1150, R}, {1170, 0}},
                  {{513, 1100}, {513, 1120}, {513, 1140}, {513, 1160}, {514, 1180}}},
        // A new press within 300 ms of the last pass that saw a button counts as held.
        ClickCase{"PressSoonAfterAClick",
                  {{1000, L}, {1030, 0}, {1250, L}, {1260, 0}},
                  {{513, 1100}, {513, 1270}}},
        ClickCase{"SlowWindowJoinsClicks200msApart",
                  {{1000, L}, {1030, 0}, {1200, L}, {1230, 0}},
                  {{523, 1350}},
                  true}),
    [](const ::testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

TEST(KeyInput, TheMiddleReleaseCountIsReadOnlyOnAThreeButtonMouse) {
  struct Case {
    int buttons;
    KeyCode expected;
  };
  // Both runs send the same two quick clicks. With two buttons the second one is not noticed, so
  // the result is a single middle click.
  for (const Case& c : {Case{3, kMiddleDoubleClick}, Case{2, kMiddleClick}}) {
    MouseMachine m(c.buttons);
    m.host.MouseAt(1000, M, 10, 5);
    m.host.MouseAt(1020, 0, 10, 5);
    m.host.MouseAt(1040, M, 10, 5);
    m.host.MouseAt(1060, 0, 10, 5);
    m.host.KeyAt(2000, KeyStroke{27, 1, 0});
    EXPECT_EQ(ReadUntil(m.host, kKeyEsc), (std::vector<Got>{{c.expected, 1100}, {27, 2000}}))
        << c.buttons << " buttons";
  }
}

TEST(KeyInput, APressAcrossMidnightCountsAsHeld) {
  // A press taken as held gives its code after 20 ms, at 3020; a fresh one takes the full 100 ms,
  // until 3100. The first start time is two seconds before midnight, so the two presses fall on
  // different days.
  struct Case {
    uint32_t start_of_day_ms;
    uint64_t second_code_at;
  };
  // The second press comes 1 s after midnight; on an ordinary day it is a fresh press.
  for (const Case& c : {Case{24u * 3600u * 1000u - 2000u, 3020}, Case{10u * 3600u * 1000u, 3100}}) {
    test::ScriptedMachine m;
    m.host.SetStartTimeOfDay(c.start_of_day_ms);
    StartKeyboard();
    m.host.MouseAt(1000, R, 10, 5);
    m.host.MouseAt(1010, 0, 10, 5);
    m.host.MouseAt(3000, R, 10, 5);
    m.host.MouseAt(3010, 0, 10, 5);
    m.host.KeyAt(4000, KeyStroke{27, 1, 0});
    EXPECT_EQ(ReadUntil(m.host, kKeyEsc),
              (std::vector<Got>{{514, 1100}, {514, c.second_code_at}, {27, 4000}}))
        << c.start_of_day_ms;
  }
}

TEST(KeyInput, AClickAndAKeystrokeTogetherGiveTheClickFirst) {
  test::ScriptedMachine m;
  StartKeyboard();
  m.host.MouseAt(1000, L, 10, 5);
  // Arrives together with the press but has to wait until the click is settled at 1100. It is then
  // returned at once, with no more time passing.
  m.host.KeyAt(1000, KeyStroke{'a', 0, 0});
  m.host.MouseAt(1030, 0, 10, 5);
  m.host.KeyAt(2000, KeyStroke{27, 1, 0});
  EXPECT_EQ(ReadUntil(m.host, kKeyEsc), (std::vector<Got>{{513, 1100}, {'a', 1100}, {27, 2000}}));
}

TEST(KeyInput, RecordsThePointerCellOfTheLastPass) {
  test::ScriptedMachine m;
  StartKeyboard();
  // Before the first wait there is no code yet.
  EXPECT_EQ(Keys().LastCode(), 0);
  m.Click(33, 17);
  m.Key('x');
  Keys().WaitForInput();
  EXPECT_EQ(Keys().LastCode(), kLeftClick);
  EXPECT_EQ(Keys().LastMouseColumn(), 33);
  EXPECT_EQ(Keys().LastMouseRow(), 17);
  // The keystroke does not disturb the pointer cell, which stays where the click put it.
  Keys().WaitForInput();
  EXPECT_EQ(Keys().LastCode(), 'x');
  EXPECT_EQ(Keys().LastMouseColumn(), 33);
  EXPECT_EQ(Keys().LastMouseRow(), 17);
}

TEST(KeyInput, WithoutAMouseOnlyTheKeyboardCounts) {
  test::ScriptedMachine m(25, DisplayProfile::VgaColour(), /*mouse=*/false);
  StartKeyboard();
  EXPECT_EQ(Keys().MouseMode(), 0);
  // Ignored without a mouse, so the mode stays 0.
  Keys().SetMouseMode(2);
  EXPECT_EQ(Keys().MouseMode(), 0);
  int idle_passes = 0;
  // Called while no key is there. The Delay moves virtual time on towards the scripted key.
  Keys().IdleHook = [&] {
    ++idle_passes;
    Sys().Delay(10);
  };
  m.Click(10, 5);
  m.Key('x');
  Keys().WaitForInput();
  EXPECT_EQ(Keys().LastCode(), 'x');
  EXPECT_GT(idle_passes, 0);
  // The click at 10,5 leaves no trace: the cell is still 1,1.
  EXPECT_EQ(Keys().LastMouseColumn(), 1);
  EXPECT_EQ(Keys().LastMouseRow(), 1);
}

TEST(KeyInput, MouseModeIsTakenOnlyWithAMouse) {
  test::ScriptedMachine m;
  StartKeyboard();
  EXPECT_EQ(Keys().MouseMode(), 2);
  for (uint8_t mode : {0, 1, 2, 3, 255}) {
    Keys().SetMouseMode(mode);
    // Modes 1 and 2 are kept as given; other values, such as 3 and 255, switch to 0.
    EXPECT_EQ(Keys().MouseMode(), mode == 1 || mode == 2 ? mode : 0) << int(mode);
  }
}

TEST(KeyInput, KeyHookMayChangeTheCodeBeforeItIsRecorded) {
  test::ScriptedMachine m;
  StartKeyboard();
  std::vector<KeyCode> seen;
  // The code comes by reference, so changing it here changes what LastCode gives, while seen keeps
  // it as it arrived. Mouse codes pass through the hook too.
  Keys().KeyHook = [&](KeyCode& code) {
    seen.push_back(code);
    if (code == 'a') code = 'A';
  };
  m.Key('a');
  m.Click(10, 5);
  Keys().WaitForInput();
  EXPECT_EQ(Keys().LastCode(), 'A');
  Keys().WaitForInput();
  EXPECT_EQ(Keys().LastCode(), kLeftClick);
  EXPECT_EQ(seen, (std::vector<KeyCode>{'a', kLeftClick}));
}

TEST(KeyInput, QueuedCodesComeBeforeTheKeyboardInOrder) {
  test::ScriptedMachine m;
  StartKeyboard();
  // Scripted before the codes are queued, yet read last of all.
  m.Key('k');
  int accepted = 0;
  // QueueCode returns whether the code was taken, so each success adds 1.
  for (int i = 0; i < KeyInput::kQueueSize; ++i) accepted += Keys().QueueCode(static_cast<KeyCode>(700 + i));
  EXPECT_EQ(accepted, KeyInput::kQueueSize - 1);  // the last one found the queue full
  EXPECT_TRUE(Keys().InputWaiting());
  for (int i = 0; i < accepted; ++i) {
    Keys().WaitForInput();
    ASSERT_EQ(Keys().LastCode(), 700 + i);
  }
  // The indexes wrap round after the last entry.
  EXPECT_TRUE(Keys().QueueCode(kKeyF1));
  Keys().WaitForInput();
  EXPECT_EQ(Keys().LastCode(), kKeyF1);
  Keys().WaitForInput();
  EXPECT_EQ(Keys().LastCode(), 'k');
}

// A test whether a key is waiting, not a wait: with nothing there it answers false at once
// (a wait would run out of the script), and the key that comes later is read by the next
// WaitForInput.
TEST(KeyInput, InputWaitingAnswersAtOnce) {
  test::ScriptedMachine m;
  StartKeyboard();
  EXPECT_FALSE(Keys().InputWaiting());
  // Sets the time of the next scripted key, which puts the 'w' in the future.
  m.at_ms = 5000;
  m.Key('w');
  const uint64_t now = m.host.Now();
  EXPECT_FALSE(Keys().InputWaiting());
  EXPECT_EQ(m.host.Now(), now) << "no time passed";
  Keys().WaitForInput();
  EXPECT_EQ(Keys().LastCode(), 'w');
  // The wait moved the clock on exactly to the arrival of the key.
  EXPECT_EQ(m.host.Now(), 5000u);
}

// Mouse reports from a terminal that has them though the program uses no mouse (inside GNU
// screen) hold nothing back: the key after a press is read.
TEST(KeyInput, WithoutAMouseAPressHoldsNoKeyBack) {
  test::ScriptedMachine m(25, DisplayProfile::VgaColour(), /*mouse=*/false);
  StartKeyboard();
  m.Click(10, 5);
  m.Key('k');
  Keys().WaitForInput();
  EXPECT_EQ(Keys().LastCode(), 'k');
}

TEST(KeyInput, ACodeQueuedWhileWaitingIsServedWithoutReadingTheKeyboard) {
  test::ScriptedMachine m;
  StartKeyboard();
  bool queued = false;
  // Adds the code in the middle of the wait, so the wait has to look at the queue again after an
  // idle pass. The flag keeps it to one code.
  Keys().IdleHook = [&] {
    if (!queued) queued = Keys().QueueCode(kWindowClosed);
  };
  Keys().WaitForInput();  // no keystroke in the script: a keyboard read would fail
  EXPECT_EQ(Keys().LastCode(), kWindowClosed);
}

}  // namespace
}  // namespace zentrel
