/*
 * Checks how PC text attributes become terminal colours and flags, and which escape strings take a
 * terminal from one such state to another. The first tests compare AttributeToSgr with values
 * worked out here through kAnsiOfPc, a table that is itself checked against PcColourToAnsi. The
 * next ones compare SgrChange with literal strings. The last test replays the strings on an
 * emulated terminal and reads the cell back, so it judges the result whatever bytes were chosen.
 */
#include "platform/terminal/sgr.h"

#include <gtest/gtest.h>

#include <string>

#include "support/vterm_screen.h"

namespace zentrel {
namespace {

using test::VtermScreen;

// Both sides of a comparison pass through here, so a failure prints readable text instead of
// acting on the terminal that shows it.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += c == '\x1b' ? std::string("\\e") : std::string(1, c);
  return out;
}

// PC colour order (black, blue, green, cyan, red, magenta, brown, grey) in ANSI order.
constexpr int kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

TEST(PcColourToAnsi, SwapsBlueAndRedAndKeepsBright) {
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(PcColourToAnsi(pc), kAnsiOfPc[pc]) << "PC " << pc;
}

TEST(AttributeToSgr, SixteenColoursShowBlinkAsBrightBackground) {
  for (int colours : {16, 256}) {
    for (int a = 0; a < 256; ++a) {
      SgrState s = AttributeToSgr(static_cast<uint8_t>(a), colours);
      // Attribute 0x9F has background PC 1, which is ANSI 4, and bit 7 lifts it to 12.
      int bg = kAnsiOfPc[(a >> 4) & 7] + ((a & 0x80) != 0 ? 8 : 0);
      EXPECT_EQ(s, (SgrState{kAnsiOfPc[a & 15], bg, false, false, false})) << "attribute " << a;
    }
  }
  EXPECT_EQ(AttributeToSgr(0x1F, 256), (SgrState{15, 4}));
}

TEST(AttributeToSgr, EightColoursMakeBrightForegroundBold) {
  for (int a = 0; a < 256; ++a) {
    SgrState s = AttributeToSgr(static_cast<uint8_t>(a), 8);
    // Bit 3 becomes bold and bit 7 is dropped: 0x9F and 0x1F both give bold 7 on 4.
    SgrState want{kAnsiOfPc[a & 7], kAnsiOfPc[(a >> 4) & 7], (a & 8) != 0, false, false};
    EXPECT_EQ(s, want) << "attribute " << a;
  }
}

TEST(AttributeToSgr, MonochromeFollowsTheMonochromeDisplay) {
  for (int a = 0; a < 256; ++a) {
    SgrState s = AttributeToSgr(static_cast<uint8_t>(a), 0);
    bool background = (a & 0x70) != 0;
    // Colours stay at the default (-1). A background bit means reverse and rules out the
    // underline, so 0x1F is bold and reversed although its foreground is not 1.
    SgrState want{-1, -1, (a & 8) != 0, !background && (a & 7) == 1, background};
    EXPECT_EQ(s, want) << "attribute " << a;
  }
  struct Case {
    uint8_t attr;
    SgrState want;
  } cases[] = {
      {0x07, {-1, -1, false, false, false}}, {0x0F, {-1, -1, true, false, false}},
      {0x70, {-1, -1, false, false, true}},  {0x01, {-1, -1, false, true, false}},
      {0x09, {-1, -1, true, true, false}},   {0x1F, {-1, -1, true, false, true}},
      {0x87, {-1, -1, false, false, false}},
  };
  for (const Case& c : cases) EXPECT_EQ(AttributeToSgr(c.attr, 0), c.want) << int(c.attr);
}

TEST(SgrChange, SendsTheDeltaInOneSequence) {
  SgrCodes codes = SgrCodes::For(TerminalCaps::Xterm256());
  struct Case {
    SgrState from, to;
    std::string want;
  } cases[] = {
      {{15, 4}, {15, 4}, ""},
      {{15, 4}, {11, 4}, "\x1b[93m"},
      {{7, 0}, {11, 1}, "\x1b[93;41m"},
      {{-1, -1}, {15, 4}, "\x1b[97;44m"},
      {{0, 7}, {3, 12}, "\x1b[33;104m"},
      {{7, 0, true}, {7, 0}, "\x1b[22m"},
      {{7, 0, true, true, true}, {3, 4}, "\x1b[0;33;44m"},
      {{7, 0}, {-1, -1}, "\x1b[0m"},
  };
  // Bright colours use the 90 and 100 ranges: 11 is 93 and 12 is 104. Dropping bold alone takes
  // 22, while dropping three flags at once starts from 0 and sets the colours again.
  for (const Case& c : cases) EXPECT_EQ(Escaped(SgrChange(c.from, c.to, codes)), Escaped(c.want));
}

TEST(SgrChange, SeparateStringsWhereTheTerminalDoesNotMerge) {
  TerminalCaps caps = TerminalCaps::Vt100();
  caps.ecma48_sgr = false;
  SgrCodes codes = SgrCodes::For(caps);
  SgrState plain{}, bold{-1, -1, true}, bold_rev{-1, -1, true, false, true};
  EXPECT_EQ(Escaped(SgrChange(plain, bold_rev, codes)), Escaped("\x1b[1m\x1b[7m"));
  // With separate strings, reverse is dropped by a full reset, which loses bold too, so bold has
  // to be sent again.
  EXPECT_EQ(Escaped(SgrChange(bold_rev, bold, codes)), Escaped("\x1b[m\x0f\x1b[1m"));
}

// Every change between attributes, replayed on a terminal, gives the colours of the target.
void ReplayAllChanges(const TerminalCaps& caps) {
  SgrCodes codes = SgrCodes::For(caps);
  VtermScreen vt(4, 1);
  for (int from = 0; from < 256; from += 5) {
    SgrState a = AttributeToSgr(static_cast<uint8_t>(from), caps.colours);
    for (int to = 0; to < 256; ++to) {
      SgrState b = AttributeToSgr(static_cast<uint8_t>(to), caps.colours);
      // The return puts each X into the same cell, and the reset makes the terminal match the
      // empty SgrState that the first change starts from.
      vt.Feed("\r\x1b[0m" + SgrChange(SgrState{}, a, codes) + SgrChange(a, b, codes) + "X");
      SCOPED_TRACE(caps.name + ": attribute " + std::to_string(from) + " to " + std::to_string(to));
      ASSERT_EQ(vt.Foreground(1, 1), b.fg);
      ASSERT_EQ(vt.Background(1, 1), b.bg);
      ASSERT_EQ(vt.Bold(1, 1), b.bold);
      ASSERT_EQ(vt.Underline(1, 1), b.underline);
      ASSERT_EQ(vt.Reverse(1, 1), b.reverse);
    }
  }
}

TEST(SgrChange, ReplayGivesTheTargetOnEveryTerminal) {
  ReplayAllChanges(TerminalCaps::Xterm256());
  ReplayAllChanges(TerminalCaps::Linux());
  ReplayAllChanges(TerminalCaps::Vt100());
  TerminalCaps separate = TerminalCaps::Linux();
  separate.ecma48_sgr = false;
  separate.name = "linux, strings one by one";
  ReplayAllChanges(separate);
}

}  // namespace
}  // namespace zentrel
