#include "platform/terminal/output_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/machine/cp437.h"
#include "platform/terminal/terminal_caps.h"
#include "support/vterm_screen.h"

namespace zentrel {
namespace {

using test::VtermScreen;

// The bytes with the escapes and controls spelled out, for failure messages.
std::string Escaped(const std::string& bytes) {
  // Bytes from 0x80 up pass through unchanged, so UTF-8 glyphs stay readable, while "\r\n" becomes
  // "\x0d\x0a". The tests escape both sides of a comparison, so a mismatch prints as text instead
  // of driving the terminal that runs them.
  std::string out;
  // With a signed char, the bytes of a UTF-8 glyph would be negative and fall into the c < 0x20
  // branch.
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Bit 0x20 of the start line hides the cursor. Column and row keep their defaults, since the tests
// do not check the position of a hidden cursor.
CursorState HiddenCursor() {
  CursorState c;
  c.start = 0x20;
  return c;
}

CursorState CursorAt(int column, int row, uint8_t start = 13, uint8_t end = 14) {
  CursorState c;
  c.column = column;
  c.row = row;
  c.start = start;
  c.end = end;
  return c;
}

// A screen of cells with 1-based access.
struct Screen {
  // Cells are stored row by row without a gap, the layout that Data() hands to Frame. At() does
  // not check its range: on 80 columns, At(81, 1) is the same cell as At(1, 2).
  int columns, rows;
  std::vector<Cell> cells;
  Screen(int c, int r, Cell fill) : columns(c), rows(r), cells(static_cast<std::size_t>(c * r), fill) {}
  Cell& At(int column, int row) { return cells[static_cast<std::size_t>((row - 1) * columns + column - 1)]; }
  const Cell* Data() const { return cells.data(); }
};

// What a DEC line-drawing letter shows.
std::string DecGraphics(char letter) {
  switch (letter) {
    case 'q': return "─";
    case 'x': return "│";
    case 'l': return "┌";
    case 'k': return "┐";
    case 'm': return "└";
    case 'j': return "┘";
    case 't': return "├";
    case 'u': return "┤";
    case 'v': return "┴";
    case 'w': return "┬";
    case 'n': return "┼";
    case 'a': return "▒";
    case 'f': return "°";
    case 'g': return "±";
    case 'y': return "⩽";  // libvterm's choice for less-or-equal
    case 'z': return "⩾";
    case '{': return "π";
    case '}': return "£";
    case '~': return "·";
    case '`': return "◆";
    default: return std::string(1, letter);
  }
}

// Compares what the emulator shows with the cells, as a user would see them: a blank's
// foreground (and bold) cannot be seen, nor the background of a reversed blank.
// With left and top: the cells stand that many columns and rows into the terminal.
void ExpectShows(const VtermScreen& vt, const Screen& s, const TerminalCaps& caps,
                 const std::string& bytes, int left = 0, int top = 0) {
  // Column and row count in terminal coordinates, as the emulator does, and the offsets are taken
  // off again to find the cell. With left 10 and top 2, terminal cell (11,3) is index 0.
  for (int row = 1 + top; row <= s.rows + top; ++row) {
    for (int column = 1 + left; column <= s.columns + left; ++column) {
      Cell cell = s.cells[static_cast<std::size_t>((row - top - 1) * s.columns + column - left - 1)];
      TerminalGlyph g = GlyphForTerminal(cell.ch, caps);
      // The expected text follows the three ways a glyph can be sent: as UTF-8, as a letter of the
      // line-drawing set, which must be turned back into what it shows, or as plain bytes.
      std::string text = caps.utf8 ? Cp437ToUtf8(cell.ch)
                         : g.line_drawing ? DecGraphics(LineDrawingLetter(cell.ch))
                                          : g.bytes;
      // The wanted colours are first reduced to what the terminal has, so a monochrome one is held
      // to reverse, bold and underline rather than to the colours of the attribute.
      SgrState want = AttributeToSgr(cell.attr, caps.colours);
      // A lambda, because googletest evaluates the streamed message only on failure. Otherwise a
      // string would be built for each of the 2000 cells of a frame.
      auto where = [&] {
        return "cell (" + std::to_string(column) + "," + std::to_string(row) + ") code " +
               std::to_string(cell.ch) + " attribute " + std::to_string(cell.attr) +
               " after " + Escaped(bytes.substr(0, 300));
      };
      // ASSERT leaves only this function: the first wrong cell ends the comparison, but the
      // calling test goes on.
      ASSERT_EQ(vt.CellText(column, row), text) << where() << "\n" << vt.Dump();
      // An underlined space is not blank here, since its line shows in the foreground colour.
      bool blank = text == " " && !want.underline;
      // Reverse swaps the colours, so a reversed blank is filled with the foreground. That one has
      // to match, and the background becomes the invisible one.
      if (!blank || want.reverse) {
        ASSERT_EQ(vt.Foreground(column, row), want.fg) << where();
      }
      if (!blank || !want.reverse) {
        ASSERT_EQ(vt.Background(column, row), want.bg) << where();
      }
      if (!blank) {
        ASSERT_EQ(vt.Bold(column, row), want.bold) << where();
      }
      ASSERT_EQ(vt.Reverse(column, row), want.reverse) << where();
      ASSERT_EQ(vt.Underline(column, row), want.underline) << where();
    }
  }
}

// On a monochrome terminal a reversed blank shows its bold (the brightened foreground is
// its colour): a repaint after the terminal was lost (a resize, a stop) draws the title row
// of the main screen bold and reversed from its first cell, as the first frame did,
// whatever the rendition the pen came with.
TEST(OutputWriter, AMonochromeRepaintDrawsEveryCellAsTheFirstFrameDid) {
  Screen s(80, 25, Cell{177, 0x0F});
  for (int column = 1; column <= 80; ++column) s.At(column, 1) = Cell{' ', 0x4F};
  const std::string title = "Zentrel v3.04 Setup Program";
  for (std::size_t i = 0; i < title.size(); ++i)
    s.At(26 + static_cast<int>(i), 1) = Cell{static_cast<uint8_t>(title[i]), 0x4F};
  Screen other(80, 25, Cell{'x', 0x07});
  OutputWriter w(TerminalCaps::Vt100());
  VtermScreen first(80, 25), repainted(80, 25);
  first.Feed(w.Frame(s.Data(), 80, 25, HiddenCursor()));
  repainted.Feed(w.Frame(other.Data(), 80, 25, HiddenCursor()));
  w.Invalidate();
  repainted.Feed(w.Frame(s.Data(), 80, 25, HiddenCursor()));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
      ASSERT_EQ(repainted.CellText(column, row), first.CellText(column, row));
      ASSERT_EQ(repainted.Bold(column, row), first.Bold(column, row));
      ASSERT_EQ(repainted.Reverse(column, row), first.Reverse(column, row));
    }
  }
  EXPECT_TRUE(first.Bold(1, 1) && first.Reverse(1, 1)) << "the title row's first blank";
}

// Terminals whose wrap does not wait (automatic margins without xenl: ansi, cons25, sun)
// would scroll at the bottom-right cell: it is written one cell to the left and pushed into
// place by inserting the cell before it, so row 25 has all its 80 cells and nothing scrolls.
// pcansi can neither insert nor turn its margins off: its corner stays as it was.
TEST(OutputWriter, TheBottomRightCellIsWrittenWithoutAScrollWhereTheWrapDoesNotWait) {
  for (const char* term : {"ansi", "cons25", "sun", "pcansi"}) {
    SCOPED_TRACE(term);
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(LoadTerminalCaps(term, TerminalEnvironment{.terminal_palette = true}, -1, false, caps, error));
    ASSERT_TRUE(caps.am && !caps.xenl);
    const bool can = std::string(term) != "pcansi";
    Screen s(80, 25, Cell{'.', 0x07});
    for (int column = 1; column <= 80; ++column) s.At(column, 1) = Cell{'T', 0x07};
    s.At(79, 25) = Cell{'Y', 0x07};
    s.At(80, 25) = Cell{'Z', 0x07};
    OutputWriter w(caps);
    const std::string f = w.Frame(s.Data(), 80, 25, HiddenCursor());
    VtermScreen vt(80, 25, false);
    vt.Feed(f);
    EXPECT_EQ(vt.CellText(1, 1), "T") << "nothing scrolled";
    EXPECT_EQ(vt.CellText(79, 25), "Y");
    EXPECT_EQ(vt.CellText(80, 25), can ? "Z" : " ");
    // What a terminal without xenl would do at once: no character is written while the
    // cursor is at the bottom-right cell, outside insert mode.
    EXPECT_EQ(f.find("\x1b[25;80H"), std::string::npos) << Escaped(f);
    // The next frame finds the corner as it left it: nothing to send.
    EXPECT_EQ(Escaped(w.Frame(s.Data(), 80, 25, HiddenCursor())), "");
    s.At(80, 25) = Cell{'W', 0x07};
    vt.Feed(w.Frame(s.Data(), 80, 25, HiddenCursor()));
    EXPECT_EQ(vt.CellText(80, 25), can ? "W" : " ");
    EXPECT_EQ(vt.CellText(79, 25), "Y");
    EXPECT_EQ(vt.CellText(1, 1), "T");
  }
}

// On xterm, once it has answered as xterm: repeats of any character.
TEST(OutputWriter, FirstFrameOfTheShadedBackgroundRepeatsEachRow) {
  Screen s(80, 25, Cell{177, 0x0F});
  OutputWriter w(TerminalCaps::Xterm256());
  w.SetRepeats(Repeats::kAny);
  std::string f = w.Frame(s.Data(), 80, 25, HiddenCursor());
  std::string row = "\xe2\x96\x92\x1b[79b";  // ▒ and 79 repeats
  // The first frame cannot rely on any state of the terminal, so it selects the character set,
  // resets the rendition and homes the cursor before the first colour.
  std::string want = "\x1b(B\x1b[m\x1b[H\x1b[97;40m";
  // No address stands between the rows: a full row of 80 wraps into the next. The whole frame is
  // 17 bytes of setup, 25 times 8 for the rows and 6 to hide the cursor, 223 in all.
  for (int i = 0; i < 25; ++i) want += row;
  want += "\x1b[?25l";
  EXPECT_EQ(Escaped(f), Escaped(want));
  EXPECT_LT(f.size(), 300u);
  VtermScreen vt(80, 25);
  vt.Feed(f);
  ExpectShows(vt, s, TerminalCaps::Xterm256(), f);
}

// Before any answer, and where it allows only one-byte repeats, the glyph is written out.
TEST(OutputWriter, UntilTheTerminalHasAnsweredNothingIsRepeated) {
  Screen s(80, 25, Cell{177, 0x0F});
  // The last row holds a one-byte character, so the two settings differ there and nowhere else.
  for (int c = 1; c <= 80; ++c) s.At(c, 25) = Cell{'-', 0x0F};
  for (Repeats repeats : {Repeats::kNone, Repeats::kOneByte}) {
    OutputWriter w(TerminalCaps::Xterm256());
    w.SetRepeats(repeats);
    std::string f = w.Frame(s.Data(), 80, 25, HiddenCursor());
    std::string shade;
    for (int i = 0; i < 80; ++i) shade += "\xe2\x96\x92";
    std::string want = "\x1b(B\x1b[m\x1b[H\x1b[97;40m";
    for (int i = 0; i < 24; ++i) want += shade;
    // One dash and 79 repeats fill the row with 6 bytes instead of 80.
    want += repeats == Repeats::kNone ? std::string(80, '-') : "-\x1b[79b";
    want += "\x1b[?25l";
    EXPECT_EQ(Escaped(f), Escaped(want));
  }
}

TEST(OutputWriter, UnchangedFrameCostsNothing) {
  Screen s(80, 25, Cell{'A', 0x1E});
  s.At(10, 10) = Cell{201, 0x4F};
  // The cursor is part of what must not be sent again, so it is tried hidden, on a cell of another
  // colour and in the last column of the last row, where writing the final cell leaves the
  // terminal about to wrap.
  for (CursorState cursor : {HiddenCursor(), CursorAt(10, 10), CursorAt(80, 25, 0, 15)}) {
    OutputWriter w(TerminalCaps::Xterm256());
    EXPECT_NE(w.Frame(s.Data(), 80, 25, cursor), "");
    EXPECT_EQ(Escaped(w.Frame(s.Data(), 80, 25, cursor)), "");
  }
}

// One change after another on a blue screen; each frame sends the cheapest bytes.
TEST(OutputWriter, ChangedCellsCostAMoveTheRenditionAndTheCharacter) {
  Screen s(80, 25, Cell{' ', 0x17});
  OutputWriter w(TerminalCaps::Xterm256());
  // Paints the base that the steps build on. Its bytes are dropped, as only the differences after
  // it are of interest.
  w.Frame(s.Data(), 80, 25, HiddenCursor());
  // Each string starts from where the step before left the cursor and the colours. X needs no
  // background because blue is still set. Y follows at column 12 with the cursor on 11: writing
  // the blank takes one byte, the shortest move three, and the blank's different foreground cannot
  // be seen. After W the cursor is on column 3, so 37 forward reaches 40. After V it is on column
  // 41 of row 6, so three up and one back reach (40,3).
  struct Step {
    int column, row;
    Cell cell;
    std::string want;
  } steps[] = {
      {10, 5, {'X', 0x1E}, "\x1b[5;10H\x1b[93mX"},   // address, new foreground
      {12, 5, {'Y', 0x1E}, " Y"},                     // the blank between is cheaper than a move
      {1, 6, {'Z', 0x1E}, "\r\nZ"},                   // next line
      {2, 6, {'W', 0x1E}, "W"},                       // right after
      {40, 6, {'V', 0x4F}, "\x1b[37C\x1b[97;41mV"},   // forward along the row
      {40, 3, {'U', 0x4F}, "\x1b[3A\bU"},              // up and one back
  };
  for (const Step& step : steps) {
    s.At(step.column, step.row) = step.cell;
    EXPECT_EQ(Escaped(w.Frame(s.Data(), 80, 25, HiddenCursor())), Escaped(step.want))
        << "cell (" << step.column << "," << step.row << ")";
  }
  VtermScreen vt(80, 25);
  // The new emulator has seen none of the earlier frames, so the writer has to forget them and
  // send the whole screen.
  w.Invalidate();
  std::string f = w.Frame(s.Data(), 80, 25, HiddenCursor());
  vt.Feed(f);
  ExpectShows(vt, s, TerminalCaps::Xterm256(), f);
}

TEST(OutputWriter, BlankRunsAreErasedInTheBackground) {
  Screen s(80, 25, Cell{'x', 0x1F});
  OutputWriter w(TerminalCaps::Xterm256());
  w.Frame(s.Data(), 80, 25, HiddenCursor());
  // Columns 11 to 70 are 60 cells. Only the background is sent with the erase, since the
  // foreground of a blank does not show.
  for (int c = 11; c <= 70; ++c) s.At(c, 2) = Cell{' ', 0x30};
  EXPECT_EQ(Escaped(w.Frame(s.Data(), 80, 25, HiddenCursor())), Escaped("\x1b[2;11H\x1b[46m\x1b[60X"));
  // A terminal without erase repeats the blank instead.
  TerminalCaps caps = TerminalCaps::Xterm256();
  // Without the erase string the run costs one byte more: a blank and 59 repeats are 6 bytes
  // against 5 for the erase.
  caps.ech = nullptr;
  OutputWriter plain(caps);
  plain.SetRepeats(Repeats::kAny);
  Screen t(80, 25, Cell{'x', 0x1F});
  plain.Frame(t.Data(), 80, 25, HiddenCursor());
  for (int c = 11; c <= 70; ++c) t.At(c, 2) = Cell{' ', 0x30};
  EXPECT_EQ(Escaped(plain.Frame(t.Data(), 80, 25, HiddenCursor())), Escaped("\x1b[2;11H\x1b[46m \x1b[59b"));
}

// Blanks are erased wherever the erase gives their look: in the current background where
// the terminal erases so (bce), else only blanks of the normal rendition (vt100, vt220,
// xterm-mono). Each change is made on a screen of "x" in light grey on black, with the
// installed entry of each terminal, and the frame replays as the cells.
TEST(OutputWriter, BlanksAreErasedWhereTheEraseGivesTheirLook) {
  struct Change {
    const char* what;
    int x1, y1, x2, y2;  // the rectangle of blanks
    uint8_t attr;
  };
  const Change changes[] = {
      {"to the end of the row", 31, 5, 80, 5, 0x07},
      {"inside the row", 11, 6, 70, 6, 0x07},
      {"reversed, inside the row", 11, 7, 70, 7, 0x70},
      {"reversed, to the end of the row", 31, 8, 80, 8, 0x70},
      {"to the end of the screen", 41, 19, 80, 25, 0x07},
      {"in blue to the end of the row (reversed on monochrome)", 31, 9, 80, 9, 0x17},
  };
  auto spaces = [](int n) { return std::string(static_cast<std::size_t>(n), ' '); };
  struct Case {
    const char* term;
    std::vector<std::string> want;  // the frame of each change
  } cases[] = {
      {"vt220",
       {"\x1b[5;31H\x1b[K", "\n\x1b[20D\x1b[60X", "\n\x1b[7m" + spaces(60),
        "\n\x1b[40D" + spaces(50), "\x1b[19;41H\x1b[0m\x1b[J", "\x1b[9;31H\x1b[7m" + spaces(50)}},
      {"xterm-mono",
       {"\x1b[5;31H\x1b[K", "\n\x1b[20D" + spaces(60), "\n\x1b[60D\x1b[7m" + spaces(60),
        "\n\x1b[40D" + spaces(50), "\x1b[19;41H\x1b[0m\x1b[J", "\x1b[9;31H\x1b[7m" + spaces(50)}},
      {"vt100",
       {"\x1b[5;31H\x1b[K", "\n\x1b[20D" + spaces(60), "\n\x1b[60D\x1b[7m" + spaces(60),
        "\n\x1b[40D" + spaces(50), "\x1b[19;41H\x1b[0m\x1b[J", "\x1b[9;31H\x1b[7m" + spaces(50)}},
      {"xterm-256color",
       {"\x1b[5;31H\x1b[K", "\n\x1b[20D\x1b[60X", "\n\x1b[47m\x1b[60X", "\n\x1b[20C\x1b[K",
        "\x1b[19;41H\x1b[40m\x1b[J", "\x1b[9;31H\x1b[44m\x1b[K"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TerminalCaps caps;
    std::string error;
    // The terminal's own palette: its colours are the ANSI indexes the checks read.
    ASSERT_TRUE(LoadTerminalCaps(c.term, TerminalEnvironment{.terminal_palette = true}, -1, true, caps, error))
        << error;
    Screen s(80, 25, Cell{'x', 0x07});
    OutputWriter w(caps);
    VtermScreen vt(80, 25);
    vt.Feed(w.Frame(s.Data(), 80, 25, HiddenCursor()));
    for (std::size_t i = 0; i < std::size(changes); ++i) {
      const Change& change = changes[i];
      SCOPED_TRACE(change.what);
      for (int y = change.y1; y <= change.y2; ++y) {
        for (int x = y == change.y1 ? change.x1 : 1; x <= change.x2; ++x) s.At(x, y) = Cell{' ', change.attr};
      }
      std::string f = w.Frame(s.Data(), 80, 25, HiddenCursor());
      EXPECT_EQ(Escaped(f), Escaped(c.want[i]));
      vt.Feed(f);
      ExpectShows(vt, s, caps, f);
    }
  }
}

TEST(OutputWriter, RepeatsUtf8GlyphsOnlyWhereTheTerminalCan) {
  TerminalCaps caps = TerminalCaps::Xterm256();
  Screen s(8, 2, Cell{177, 0x07});
  for (int c = 1; c <= 8; ++c) s.At(c, 2) = Cell{'-', 0x07};
  OutputWriter w(caps);
  // The shade is three bytes in UTF-8 and is written eight times, though a repeat would be
  // shorter. The dash is one byte, so one dash and 7 repeats stand for its row.
  w.SetRepeats(Repeats::kOneByte);  // as tmux
  std::string f = w.Frame(s.Data(), 8, 2, HiddenCursor());
  EXPECT_EQ(Escaped(f), Escaped("\x1b(B\x1b[m\x1b[H\x1b[37;40m▒▒▒▒▒▒▒▒-\x1b[7b\x1b[?25l"));
}

TEST(OutputWriter, CursorGoesToItsCellWithItsShape) {
  Screen s(80, 25, Cell{' ', 0x07});
  OutputWriter w(TerminalCaps::Xterm256());
  VtermScreen vt(80, 25);
  // Each step changes one thing about the cursor, and the tail shows that only this is sent: a
  // shape without a move, a move without a shape, hiding and showing without either. A hidden
  // cursor keeps its last shape, so showing it again does not send the shape anew.
  struct Step {
    CursorState cursor;
    std::string tail;  // the frame ends with this
    bool visible;
    int shape;  // libvterm: 1 block, 2 underline
  } steps[] = {
      {CursorAt(5, 3), "\x1b[3;5H\x1b[?12l\x1b[?25h\x1b[4 q", true, 2},  // overwrite: thin
      {CursorAt(5, 3, 0, 14), "\x1b[2 q", true, 1},                      // insert: thick
      {CursorAt(6, 3, 0, 14), "\x1b[C", true, 1},
      {HiddenCursor(), "\x1b[?25l", false, 1},
      {CursorAt(6, 3, 0, 14), "\x1b[?25h", true, 1},
      {CursorAt(6, 3, 12, 15), "\x1b[4 q", true, 2},                     // four of sixteen lines
      {CursorAt(6, 3, 11, 15), "\x1b[2 q", true, 1},                     // five: a block
  };
  bool first = true;
  for (const Step& step : steps) {
    std::string f = w.Frame(s.Data(), 80, 25, step.cursor);
    vt.Feed(f);
    // The first frame also paints the screen, so only its end is compared. From the second on the
    // cells are unchanged and the cursor bytes must be the whole frame.
    if (!first) {
      EXPECT_EQ(Escaped(f), Escaped(step.tail));
    }
    // The size is tested first, because with a shorter frame the subtraction would wrap around and
    // compare would throw.
    EXPECT_TRUE(f.size() >= step.tail.size() &&
                f.compare(f.size() - step.tail.size(), step.tail.size(), step.tail) == 0)
        << Escaped(f);
    EXPECT_EQ(vt.CursorVisible(), step.visible);
    EXPECT_EQ(vt.CursorShape(), step.shape);
    if (step.visible) {
      EXPECT_EQ(vt.CursorColumn(), step.cursor.column);
      EXPECT_EQ(vt.CursorRow(), step.cursor.row);
    }
    first = false;
  }
}

TEST(OutputWriter, InvalidateAndResizeRepaintEverything) {
  Screen s(80, 25, Cell{'a', 0x1F});
  OutputWriter w(TerminalCaps::Xterm256());
  w.Frame(s.Data(), 80, 25, HiddenCursor());
  w.Invalidate();
  std::string f = w.Frame(s.Data(), 80, 25, HiddenCursor());
  VtermScreen vt(80, 25);
  // Stands for output of another program: text in odd places, and red on green left switched on.
  // The repaint has to cover the text and must not inherit the colours.
  vt.Feed("\x1b[31;42mgarbage everywhere\x1b[10;10Hmore");
  vt.Feed(f);
  // rfind from position 0 finds the string only at the very start, so this tests a prefix.
  EXPECT_EQ(f.rfind("\x1b(B\x1b[m", 0), 0u) << Escaped(f);
  ExpectShows(vt, s, TerminalCaps::Xterm256(), f);

  // No Invalidate this time: the new size alone must cause the full repaint.
  Screen bigger(100, 30, Cell{'b', 0x2E});
  std::string g = w.Frame(bigger.Data(), 100, 30, HiddenCursor());
  VtermScreen vt2(100, 30);
  vt2.Feed(g);
  EXPECT_EQ(g.rfind("\x1b(B\x1b[m", 0), 0u) << Escaped(g);
  ExpectShows(vt2, bigger, TerminalCaps::Xterm256(), g);
}

TEST(OutputWriter, OnAWiderTerminalRowsDoNotRunOn) {
  Screen s(80, 25, Cell{177, 0x0F});
  // The last row is blank on a light background, so a long run of blanks is also written on a
  // terminal that is wider than the screen.
  for (int c = 1; c <= 80; ++c) s.At(c, 25) = Cell{' ', 0x70};
  OutputWriter w(TerminalCaps::Xterm256());
  // With 100 columns a row of 80 does not wrap by itself, so the writer has to move to the start
  // of the next row.
  w.SetTerminalSize(100, 30);
  VtermScreen vt(100, 30);
  std::string f = w.Frame(s.Data(), 80, 25, CursorAt(80, 25));
  vt.Feed(f);
  ExpectShows(vt, s, TerminalCaps::Xterm256(), f);
  // Looks at the first column right of the screen, and one row further down than the screen goes.
  // Glyphs that ran on past column 80 would appear there.
  for (int row = 1; row <= 26; ++row) EXPECT_EQ(vt.CellText(81, row), " ") << row;
  // Writing column 80 leaves the cursor on 81 of this terminal, so it has to be brought back.
  EXPECT_EQ(vt.CursorColumn(), 80);
  EXPECT_EQ(vt.CursorRow(), 25);
}

TEST(OutputWriter, BottomRightCellIsLeftAloneWhereWritingItWouldScroll) {
  TerminalCaps caps = TerminalCaps::Xterm256();
  // Without xenl a terminal moves on as soon as the last column is written, which in the last row
  // scrolls the screen.
  caps.xenl = false;
  Screen s(10, 3, Cell{'#', 0x07});
  s.At(1, 1) = Cell{'T', 0x07};
  OutputWriter w(caps);
  VtermScreen vt(10, 3);
  vt.Feed(w.Frame(s.Data(), 10, 3, CursorAt(1, 1)));
  // The T proves that the top row is still there. The neighbour at (9,3) is written, so only the
  // one corner cell is given up.
  EXPECT_EQ(vt.CellText(1, 1), "T");
  EXPECT_EQ(vt.CellText(9, 3), "#");
  EXPECT_EQ(vt.CellText(10, 3), " ");
}

// A session of the program: the main screen, the menu window, three moves of its
// highlight, a dialog with edit fields, a typed character, a change of field. Each frame
// costs at most 1.3 times the lower bound of the bytes its change needs (with repeat,
// erase and line drawing), as vtscreen.py cost counts it for these screens.
TEST(OutputWriter, ASessionCostsCloseToTheLowerBound) {
  Screen s(80, 25, Cell{177, 0x0F});
  // Sets consecutive cells without clipping: text that passes column 80 would go on in the next
  // row.
  auto put = [&](int x, int y, const std::string& text, uint8_t attr) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      s.At(x + static_cast<int>(i), y) = Cell{static_cast<uint8_t>(text[i]), attr};
    }
  };
  auto box = [&](int x1, int y1, int x2, int y2, uint8_t attr) {
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) {
        // Double lines in code page 437: 205 is horizontal and 186 vertical. The two lines below
        // put the corners over them.
        uint8_t c = y == y1 || y == y2 ? 205 : x == x1 || x == x2 ? 186 : ' ';
        if (y == y1 && (x == x1 || x == x2)) c = x == x1 ? 201 : 187;
        if (y == y2 && (x == x1 || x == x2)) c = x == x1 ? 200 : 188;
        s.At(x, y) = Cell{c, attr};
      }
    }
    // The shadow changes attributes only, so the characters beneath stay visible. It is two
    // columns wide and one row high: the box from (25,7) to (55,15) darkens columns 56 and 57 of
    // rows 8 to 16, and columns 27 to 57 of row 16. A box therefore needs two free columns to its
    // right and one free row below.
    for (int y = y1 + 1; y <= y2 + 1; ++y) s.At(x2 + 1, y).attr = s.At(x2 + 2, y).attr = 0x08;
    for (int x = x1 + 2; x <= x2 + 2; ++x) s.At(x, y2 + 1).attr = 0x08;
  };
  const char* items[] = {" Time slots       ", " Directories / path ", " Errorlevels      ",
                         " BBS setup        ", " Quit             "};
  auto menu = [&](int selected) {
    for (int i = 0; i < 5; ++i) {
      put(27, 9 + i, items[i], i == selected ? 0x70 : 0x1F);
      // The first letter of an item, after its leading blank, has its own colour. This has to
      // follow put, which colours the whole item.
      s.At(28, 9 + i).attr = i == selected ? 0x74 : 0x1E;
    }
  };
  OutputWriter w(TerminalCaps::Xterm256());
  w.SetRepeats(Repeats::kAny);
  VtermScreen vt(80, 25);
  auto frame = [&](const CursorState& cursor, std::size_t bound, const char* what) {
    std::string f = w.Frame(s.Data(), 80, 25, cursor);
    vt.Feed(f);
    // Whole numbers for the factor 1.3: a bound of 238 allows 309 bytes, a bound of 9 allows 11.
    EXPECT_LE(f.size() * 10, bound * 13) << what << ": " << f.size() << " bytes, bound " << bound
                                         << "\n" << Escaped(f);
  };
  put(1, 1, " Zentrel Setup v3.04                                            (c) 1995        ", 0x1F);
  put(1, 25, " F1 Help  Esc Quit                                                              ", 0x70);
  frame(HiddenCursor(), 238, "main screen");
  box(25, 7, 55, 15, 0x1F);
  menu(0);
  frame(HiddenCursor(), 502, "menu window");
  menu(1);
  frame(HiddenCursor(), 80, "highlight down");
  menu(2);
  frame(HiddenCursor(), 79, "highlight down");
  menu(3);
  frame(HiddenCursor(), 73, "highlight down");
  // Covers the menu window and its shadow completely, so this frame changes most of the middle of
  // the screen.
  box(10, 5, 70, 18, 0x3F);
  put(12, 7, "Path to USERS.BBS :", 0x3E);
  put(32, 7, "C:\\RA\\                             ", 0x1F);
  put(12, 9, "Path to text files:", 0x3E);
  put(32, 9, "C:\\RA\\TXT\\                         ", 0x30);
  // "C:\RA\" takes columns 32 to 37, so the cursor stands right behind the text.
  frame(CursorAt(38, 7), 649, "dialog");
  // After the X is written the cursor is already on column 39, so the tight bound leaves no room
  // for a needless move.
  put(38, 7, "X", 0x1F);
  frame(CursorAt(39, 7), 9, "typed character");
  put(32, 7, "C:\\RA\\X                            ", 0x30);
  put(32, 9, "C:\\RA\\TXT\\                         ", 0x1F);
  frame(CursorAt(42, 9, 7, 14), 54, "next field");
  // Compares the sum of all the frames. No bytes are passed, since no single frame explains a
  // difference here.
  ExpectShows(vt, s, TerminalCaps::Xterm256(), "");
}

// Random screens and random changes replayed through a terminal emulator give back the
// cells, on every kind of terminal.
class Replay : public testing::TestWithParam<int> {};

// Numbers 3 to 5 repeat 0 to 2 with UTF-8 off. ReplayName and the range of the test suite rely on
// this order, so a new terminal has to be added in all three places.
TerminalCaps ReplayCaps(int which) {
  TerminalCaps caps;
  switch (which) {
    case 0: caps = TerminalCaps::Xterm256(); break;
    case 1: caps = TerminalCaps::Linux(); break;
    case 2: caps = TerminalCaps::Vt100(); break;
    case 3: caps = TerminalCaps::Xterm256(); caps.utf8 = false; break;
    case 4: caps = TerminalCaps::Linux(); caps.utf8 = false; break;
    default: caps = TerminalCaps::Vt100(); caps.utf8 = false; break;
  }
  return caps;
}

Cell RandomCell(std::mt19937& rng) {
  // Blanks appear three times to make runs likely. '~', '`' and 'q' show as other glyphs in the
  // line-drawing set, so they reveal a character set left switched on. 0, 1, 127 and 255 are codes
  // that cannot simply be sent as they are.
  static const uint8_t kChars[] = {' ', ' ', ' ', 177, 176, 219, 205, 186, 201, 187, 200, 188,
                                   196, 179, 218, 191, 'a', 'B', '~', '`', 'q', 0, 255, 1, 127};
  static const uint8_t kAttrs[] = {0x07, 0x1F, 0x1E, 0x70, 0x74, 0x08, 0x3F, 0x4E, 0x9F, 0x01};
  Cell c;
  // A quarter of the draws may be any code, the rest come from the list. The attribute is drawn
  // the same way.
  c.ch = rng() % 4 == 0 ? static_cast<uint8_t>(rng() % 256) : kChars[rng() % sizeof kChars];
  c.attr = rng() % 4 == 0 ? static_cast<uint8_t>(rng() % 256) : kAttrs[rng() % sizeof kAttrs];
  return c;
}

TEST_P(Replay, RandomScreensAndChangesShowAsTheCells) {
  TerminalCaps caps = ReplayCaps(GetParam());
  // A fixed seed for each terminal, so a failing round comes back when the same build runs again.
  std::mt19937 rng(1234u + static_cast<unsigned>(GetParam()));
  Screen s(80, 25, Cell{177, 0x07});
  for (Cell& c : s.cells) c = RandomCell(rng);
  OutputWriter w(caps);
  if (caps.rep) w.SetRepeats(Repeats::kAny);
  VtermScreen vt(80, 25, caps.utf8);
  // Round 0 is the full paint. Each later round changes one to six rectangles, which may overlap,
  // and sends only the difference.
  for (int round = 0; round < 40; ++round) {
    if (round > 0) {
      int changes = 1 + static_cast<int>(rng() % 6);
      for (int i = 0; i < changes; ++i) {
        Cell fill = RandomCell(rng);
        int x1 = 1 + static_cast<int>(rng() % 80), y1 = 1 + static_cast<int>(rng() % 25);
        int x2 = std::min(80, x1 + static_cast<int>(rng() % 30));
        int y2 = std::min(25, y1 + static_cast<int>(rng() % 6));
        // A third of the rectangles change about one cell in three, each to its own value, which
        // calls for many short moves. The others are filled with a single cell, which gives runs
        // to erase or repeat.
        bool scatter = rng() % 3 == 0;
        for (int y = y1; y <= y2; ++y) {
          for (int x = x1; x <= x2; ++x) {
            if (!scatter || rng() % 3 == 0) s.At(x, y) = scatter ? RandomCell(rng) : fill;
          }
        }
      }
    }
    CursorState cursor = rng() % 4 == 0
                             ? HiddenCursor()
                             : CursorAt(1 + static_cast<int>(rng() % 80), 1 + static_cast<int>(rng() % 25),
                                        rng() % 2 == 0 ? 0 : 13, 14);
    std::string f = w.Frame(s.Data(), 80, 25, cursor);
    if (!caps.utf8) {
      // Without UTF-8 no byte may have its high bit set, so line drawing has to go through the
      // letters of the other character set.
      for (unsigned char c : f) ASSERT_LT(c, 0x80) << Escaped(f);
    }
    vt.Feed(f);
    SCOPED_TRACE(caps.name + (caps.utf8 ? "" : " (not UTF-8)") + ", round " + std::to_string(round));
    ExpectShows(vt, s, caps, f);
    if (!cursor.Hidden()) {
      ASSERT_EQ(vt.CursorColumn(), cursor.column);
      ASSERT_EQ(vt.CursorRow(), cursor.row);
      // A terminal without a string to hide the cursor cannot follow the request, so visibility is
      // left unchecked there. The position is still compared.
      if (!caps.civis.empty()) {
        ASSERT_TRUE(vt.CursorVisible());
      }
    } else if (!caps.civis.empty()) {
      ASSERT_FALSE(vt.CursorVisible());
    }
    // Asking again for the same screen and cursor must give nothing, which shows that the writer's
    // record matches what it sent. The result needs no feeding, as it is empty.
    ASSERT_EQ(w.Frame(s.Data(), 80, 25, cursor), "");
  }
}

// The same at an origin: a screen centred on a larger terminal lands at its place, the
// cursor too, and the margin around it is never written.
TEST_P(Replay, ScreensAtAnOriginShowThereAndLeaveTheMarginAlone) {
  TerminalCaps caps = ReplayCaps(GetParam());
  struct Place {
    int columns, rows, left, top;
  };
  // The first place has a margin on all sides. The second has one spare column and one spare row.
  // The third uses the full width and ends on the terminal's last row, so wrapping works but
  // writing the last cell is delicate.
  for (const Place& p : {Place{100, 30, 10, 2}, Place{81, 26, 0, 0}, Place{80, 30, 0, 5}}) {
    SCOPED_TRACE(std::to_string(p.columns) + " x " + std::to_string(p.rows));
    std::mt19937 rng(77u + static_cast<unsigned>(GetParam()));
    Screen s(80, 25, Cell{177, 0x07});
    for (Cell& c : s.cells) c = RandomCell(rng);
    OutputWriter w(caps);
    w.SetTerminalSize(p.columns, p.rows);
    // The origin counts from 0: with (10,2), cell (1,1) of the screen lands on column 11, row 3.
    w.SetOrigin(p.left, p.top);
    VtermScreen vt(p.columns, p.rows, caps.utf8);
    for (int round = 0; round < 25; ++round) {
      if (round > 0) {
        const int changes = 1 + static_cast<int>(rng() % 6);
        for (int i = 0; i < changes; ++i) {
          const int x = 1 + static_cast<int>(rng() % 80), y = 1 + static_cast<int>(rng() % 25);
          // Keeps the run inside its row: from column 75 at most 6 cells are changed.
          const int n = std::min(81 - x, 1 + static_cast<int>(rng() % 20));
          // About half of the cells copy the first cell of the run, which by then may have its new
          // value, so repeats and single changes are mixed.
          for (int k = 0; k < n; ++k) s.At(x + k, y) = rng() % 2 ? RandomCell(rng) : s.At(x, y);
        }
      }
      const CursorState cursor =
          rng() % 4 == 0 ? HiddenCursor()
                         : CursorAt(1 + static_cast<int>(rng() % 80), 1 + static_cast<int>(rng() % 25));
      const std::string f = w.Frame(s.Data(), 80, 25, cursor);
      vt.Feed(f);
      SCOPED_TRACE(caps.name + ", round " + std::to_string(round));
      ExpectShows(vt, s, caps, f, p.left, p.top);
      if (!cursor.Hidden()) {
        ASSERT_EQ(vt.CursorColumn(), cursor.column + p.left);
        ASSERT_EQ(vt.CursorRow(), cursor.row + p.top);
      }
      // The scan covers the whole terminal after each round, since a stray glyph could come from a
      // later difference as well as from the first paint.
      for (int row = 1; row <= p.rows; ++row) {
        for (int column = 1; column <= p.columns; ++column) {
          const bool inside = column > p.left && column <= p.left + 80 && row > p.top &&
                              row <= p.top + 25;
          if (!inside) {
            ASSERT_EQ(vt.CellText(column, row), " ") << column << ", " << row << "\n" << vt.Dump();
          }
        }
      }
    }
  }
}

std::string ReplayName(const testing::TestParamInfo<int>& info) {
  // In the order of ReplayCaps. googletest accepts only letters, digits and underscores in these
  // names, hence no hyphens.
  static const char* const kNames[] = {"Xterm256",        "Linux",        "Vt100",
                                       "Xterm256NotUtf8", "LinuxNotUtf8", "Vt100NotUtf8"};
  return kNames[info.param];
}

// The end of the range is not included, so the parameters are 0 to 5.
INSTANTIATE_TEST_SUITE_P(Terminals, Replay, testing::Range(0, 6), ReplayName);

}  // namespace
}  // namespace zentrel
