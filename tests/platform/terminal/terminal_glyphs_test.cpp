/*
 * Checks which bytes stand for each code page 437 character on a given terminal. With UTF-8 the
 * whole code page is compared with Cp437ToUtf8; without it each code must come down to one byte
 * below 0x80, perhaps from the line-drawing set. An emulated terminal then shows what a reader
 * would see, and the last test covers terminals with a larger line-drawing set or none.
 */
#include "platform/terminal/terminal_glyphs.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/machine/cp437.h"
#include "support/vterm_screen.h"

namespace zentrel {
namespace {

TerminalCaps NotUtf8(TerminalCaps caps) {
  caps.utf8 = false;
  return caps;
}

TEST(GlyphForTerminal, Utf8LocaleSendsEveryCodeAsItsGlyph) {
  TerminalCaps caps = TerminalCaps::Xterm256();
  for (int code = 0; code < 256; ++code) {
    TerminalGlyph g = GlyphForTerminal(static_cast<uint8_t>(code), caps);
    EXPECT_EQ(g.bytes, Cp437ToUtf8(static_cast<uint8_t>(code))) << code;
    EXPECT_FALSE(g.line_drawing);
    // Code 0 shows as a blank like the space and is flagged the same way.
    EXPECT_EQ(g.blank, code == 0 || code == 32) << code;
  }
}

TEST(GlyphForTerminal, OtherLocalesSendNoByteAbove7FAndDrawLines) {
  struct Case {
    uint8_t code;
    std::string shows;  // on a terminal with the VT100 line-drawing set
  } cases[] = {
      {201, "┌"}, {218, "┌"}, {205, "─"}, {196, "─"}, {186, "│"}, {187, "┐"}, {188, "┘"},
      {200, "└"}, {204, "├"}, {185, "┤"}, {203, "┬"}, {202, "┴"}, {206, "┼"}, {216, "┼"},
      {176, "▒"}, {177, "▒"}, {178, "▒"}, {248, "°"}, {241, "±"}, {250, "·"},
      {130, "e"}, {142, "A"}, {154, "U"}, {164, "n"}, {225, "B"}, {219, "#"}, {1, "o"},
      {24, "^"}, {'x', "x"}, {'q', "q"}, {0, " "}, {255, " "},
  };
  TerminalCaps caps = NotUtf8(TerminalCaps::Xterm256());
  for (int code = 0; code < 256; ++code) {
    TerminalGlyph g = GlyphForTerminal(static_cast<uint8_t>(code), caps);
    ASSERT_EQ(g.bytes.size(), 1u) << code;
    EXPECT_LT(static_cast<unsigned char>(g.bytes[0]), 0x80) << code;
    EXPECT_GE(static_cast<unsigned char>(g.bytes[0]), 0x20) << code;
  }
  test::VtermScreen vt(2, 1, false);
  for (const Case& c : cases) {
    TerminalGlyph g = GlyphForTerminal(c.code, caps);
    // The set is chosen before the glyph and put back to ASCII after it, so no case inherits line
    // drawing from the one before. The return keeps each glyph in cell 1. Code 201, a double
    // corner, comes out as the single one.
    vt.Feed(std::string("\r") + (g.line_drawing ? "\x1b(0" : "\x1b(B") + g.bytes + "\x1b(B");
    EXPECT_EQ(vt.CellText(1, 1), c.shows) << int(c.code);
  }
}

TEST(GlyphForTerminal, SolidBlockWhereTheTerminalHasIt) {
  // The Linux console lists the block ('0') in its acsc; xterm does not.
  TerminalGlyph linux_block = GlyphForTerminal(219, NotUtf8(TerminalCaps::Linux()));
  EXPECT_TRUE(linux_block.line_drawing);
  EXPECT_EQ(linux_block.bytes, "0");
  TerminalGlyph xterm_block = GlyphForTerminal(219, NotUtf8(TerminalCaps::Xterm256()));
  EXPECT_FALSE(xterm_block.line_drawing);
  EXPECT_EQ(xterm_block.bytes, "#");
  // Without a line-drawing set at all, lines are ASCII.
  TerminalCaps bare = NotUtf8(TerminalCaps::Vt100());
  // Without the string that enters line drawing, the mapped letters would appear as plain letters,
  // so corners must become a plus sign and lines a dash or a bar.
  bare.smacs.clear();
  EXPECT_EQ(GlyphForTerminal(201, bare).bytes, "+");
  EXPECT_EQ(GlyphForTerminal(205, bare).bytes, "-");
  EXPECT_EQ(GlyphForTerminal(186, bare).bytes, "|");
}

}  // namespace
}  // namespace zentrel
