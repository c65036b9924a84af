#include "platform/terminal/terminal_family.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/terminal/terminal_caps.h"

namespace zentrel {
namespace {

using Multiplexer = TerminalFamily::Multiplexer;
using Emulator = TerminalFamily::Emulator;
using FunctionKeys = TerminalFamily::FunctionKeys;

constexpr TerminalEnvironment kNone{};
constexpr TerminalEnvironment kTmux{true, false};
constexpr TerminalEnvironment kScreen{false, true};
constexpr TerminalEnvironment kBoth{true, true};

// The family of an installed entry, as the program works it out at start-up.
TerminalFamily Loaded(const char* term, const TerminalEnvironment& environment) {
  TerminalCaps caps;
  std::string error;
  EXPECT_TRUE(LoadTerminalCaps(term, environment, -1, true, caps, error)) << term << ": " << error;
  return caps.family;
}

TEST(TerminalFamily, TermEntryAndEnvironmentDecideTogether) {
  struct Case {
    const char* term;
    TerminalEnvironment environment;
    Emulator emulator;
    Multiplexer multiplexer;
    bool mouse;
    FunctionKeys function_keys;
  } cases[] = {
      {"xterm-256color", kNone, Emulator::kXterm, Multiplexer::kNone, true, FunctionKeys::kXterm},
      // A set TMUX means tmux's rules whatever TERM says (tmux's default-terminal is often
      // xterm-256color, or screen).
      {"xterm-256color", kTmux, Emulator::kXterm, Multiplexer::kTmux, true, FunctionKeys::kXterm},
      {"screen-256color", kTmux, Emulator::kGnuScreen, Multiplexer::kTmux, true, FunctionKeys::kXterm},
      {"vt100", kTmux, Emulator::kOther, Multiplexer::kTmux, true, FunctionKeys::kXterm},
      {"tmux-256color", kNone, Emulator::kTmux, Multiplexer::kTmux, true, FunctionKeys::kXterm},
      // GNU screen: by STY under any TERM, or by a TERM of screen with nothing else said.
      {"screen-256color", kScreen, Emulator::kGnuScreen, Multiplexer::kGnuScreen, false,
       FunctionKeys::kXterm},
      {"xterm-256color", kScreen, Emulator::kXterm, Multiplexer::kGnuScreen, false, FunctionKeys::kXterm},
      {"screen-256color", kNone, Emulator::kGnuScreen, Multiplexer::kGnuScreen, false,
       FunctionKeys::kXterm},
      // tmux inside screen (both variables passed on): TERM names the inner one, and screen
      // is still on the way of every key.
      {"tmux-256color", kBoth, Emulator::kTmux, Multiplexer::kTmux, false, FunctionKeys::kXterm},
      {"screen-256color", kBoth, Emulator::kGnuScreen, Multiplexer::kGnuScreen, false,
       FunctionKeys::kXterm},
      {"rxvt-unicode-256color", kNone, Emulator::kRxvt, Multiplexer::kNone, true, FunctionKeys::kVt220},
      {"linux", kNone, Emulator::kLinuxConsole, Multiplexer::kNone, true, FunctionKeys::kVt220},
      // The entry decides what TERM does not tell: the vt220's F13 is ESC [ 25 ~.
      {"vt220", kNone, Emulator::kOther, Multiplexer::kNone, false, FunctionKeys::kVt220},
      {"cons25", kNone, Emulator::kOther, Multiplexer::kNone, false, FunctionKeys::kXterm},
      {"vt100", kNone, Emulator::kOther, Multiplexer::kNone, false, FunctionKeys::kXterm},
      // xterm-mono keeps the old xterm's vt220 keys.
      {"xterm-mono", kNone, Emulator::kXterm, Multiplexer::kNone, true, FunctionKeys::kVt220},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.environment.tmux ? " TMUX" : "") +
                 (c.environment.gnu_screen ? " STY" : ""));
    const TerminalFamily f = Loaded(c.term, c.environment);
    EXPECT_EQ(f.emulator, c.emulator);
    EXPECT_EQ(f.multiplexer, c.multiplexer);
    EXPECT_EQ(f.UsesMouse(), c.mouse);
    EXPECT_EQ(f.function_keys, c.function_keys);
  }
}

TEST(TerminalFamily, TmuxRulesFollowTheMultiplexerNotTerm) {
  // Inside tmux, with its entry or with xterm's: erase in the colour. Repeats only as the
  // entry has them (and then as tmux's own answer allows).
  for (const char* term : {"tmux-256color", "xterm-256color", "screen-256color"}) {
    SCOPED_TRACE(term);
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(LoadTerminalCaps(term, kTmux, -1, true, caps, error)) << error;
    EXPECT_EQ(static_cast<bool>(caps.rep), std::string(term) == "xterm-256color");
    EXPECT_TRUE(caps.ech);
    EXPECT_TRUE(caps.bce);
    EXPECT_TRUE(caps.mouse);
  }
}

// What each answer makes of an entry that claims bce, the mouse and rep (xterm-256color),
// in each environment: GNU screen's answer takes all three away whatever TERM says; tmux's
// and xterm's allow repeats as far as the multiplexers on the way do, and so do Konsole's,
// kitty's, foot's and VTE's from the version on that was seen to repeat right; any other
// answer, or none, keeps the entry's word and repeats nothing.
TEST(TerminalFamily, TheAnswerDecidesWithTermAndTheEnvironment) {
  using Kind = TerminalKind;
  struct Case {
    TerminalEnvironment environment;
    bool answered;
    Kind answer;
    bool mouse, bce;
    Repeats repeats;
    uint32_t version = 0;  // the version the answer gave
  } cases[] = {
      {kNone, false, Kind::kOther, true, true, Repeats::kNone},
      {kNone, true, Kind::kXterm, true, true, Repeats::kAny},
      {kNone, true, Kind::kTmux, true, true, Repeats::kOneByte},
      {kNone, true, Kind::kGnuScreen, false, false, Repeats::kNone},
      {kNone, true, Kind::kOther, true, true, Repeats::kNone},  // mosh, VTE, rxvt-unicode ...
      {kNone, true, Kind::kKonsole, true, true, Repeats::kNone},  // no version
      {kNone, true, Kind::kKonsole, true, true, Repeats::kNone, 221202},
      {kNone, true, Kind::kKonsole, true, true, Repeats::kAny, 221203},
      {kNone, true, Kind::kKitty, true, true, Repeats::kNone, 2604},
      {kNone, true, Kind::kKitty, true, true, Repeats::kAny, 2605},
      {kNone, true, Kind::kFoot, true, true, Repeats::kNone, 11300},
      {kNone, true, Kind::kFoot, true, true, Repeats::kAny, 11605},
      {kScreen, true, Kind::kFoot, false, false, Repeats::kNone, 11301},
      {kNone, true, Kind::kVte, true, true, Repeats::kNone, 6800},
      {kNone, true, Kind::kVte, true, true, Repeats::kAny, 7006},
      {kNone, true, Kind::kAlacritty, true, true, Repeats::kNone, 1700},  // TERM is not alacritty's
      {kTmux, true, Kind::kXterm, true, true, Repeats::kOneByte},
      {kTmux, true, Kind::kTmux, true, true, Repeats::kOneByte},
      // tmux passes GNU screen's answer on only where screen runs inside it.
      {kTmux, true, Kind::kGnuScreen, false, false, Repeats::kNone},
      {kScreen, false, Kind::kOther, false, false, Repeats::kNone},
      {kScreen, true, Kind::kXterm, false, false, Repeats::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.environment.tmux ? "TMUX " : "") + (c.environment.gnu_screen ? "STY " : "") +
                 (c.answered ? "answer " + std::to_string(static_cast<int>(c.answer)) : "no answer") +
                 " version " + std::to_string(c.version));
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(LoadTerminalCaps("xterm-256color", c.environment, -1, true, caps, error)) << error;
    if (c.answered) {
      caps.family.TakeAnswer(c.answer, c.version);
      AddFamilyCapabilities(caps);
    }
    EXPECT_EQ(caps.mouse, c.mouse);
    EXPECT_EQ(caps.bce, c.bce);
    EXPECT_EQ(caps.family.Repeated(), c.repeats);
  }
}

TEST(TerminalFamily, ThePresetsCarryTheFamilyOfTheirEntries) {
  EXPECT_EQ(TerminalCaps::Xterm256().family, Loaded("xterm-256color", kNone));
  EXPECT_EQ(TerminalCaps::Vt100().family, Loaded("vt100", kNone));
  EXPECT_EQ(TerminalCaps::Linux().family, Loaded("linux", kNone));
}

}  // namespace
}  // namespace zentrel
