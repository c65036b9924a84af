/*
 * Checks how terminfo entries are turned into a TerminalCaps, and what an OutputWriter then sends
 * with it. The simpler tests load an entry by name and compare its fields, or the message when it
 * is refused. A fixture compiles unusual entries into a temporary directory and points TERMINFO
 * there while a test runs. The last two tests go on to whole frames: one compares the bytes of
 * loaded and preset capabilities, the other feeds the bytes to an emulated screen and reads the
 * colours back.
 */
#include "platform/terminal/terminal_caps.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/terminal/output_writer.h"
#include "support/vterm_screen.h"

namespace zentrel {
namespace {

// Makes control bytes printable, so that a failed comparison can be read and does not act on the
// terminal that shows it. Esc becomes \e and other controls a caret with the character 64 higher:
// 0x07 gives ^G. The loop variable is unsigned because a byte from 0x80 up could otherwise be
// negative and pass for a control.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      out += "\\e";
    } else if (c < 0x20) {
      out += "^" + std::string(1, static_cast<char>(c + 64));
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

TerminalCaps Load(const char* term, bool utf8 = true) {
  TerminalCaps caps;
  std::string error;
  // A fatal ASSERT needs a void function, so a failed load is only recorded here and the caller
  // goes on with whatever caps holds.
  EXPECT_TRUE(LoadTerminalCaps(term, -1, utf8, caps, error)) << term << ": " << error;
  return caps;
}

TEST(LoadTerminalCaps, ReadsTheInstalledEntries) {
  struct Case {
    const char* term;
    int colours;
    bool rep, ech, bce, mouse;
    std::string block, underline;
  } cases[] = {
      {"xterm-256color", 256, true, true, true, true, "\x1b[2 q", "\x1b[4 q"},
      // GNU screen holds a lone Esc while mouse reporting is on: no mouse there.
      {"screen-256color", 256, false, false, false, false, "\x1b[2 q", "\x1b[4 q"},
      {"tmux-256color", 256, false, true, true, true, "\x1b[2 q", "\x1b[4 q"},
      {"linux", 8, false, true, true, true, "\x1b[?6c", "\x1b[?2c"},
      {"rxvt-unicode-256color", 256, false, true, true, true, "\x1b[2 q", "\x1b[4 q"},
      {"vt100", 0, false, false, false, false, "", ""},
      {"xterm-mono", 0, false, false, false, true, "\x1b[2 q", "\x1b[4 q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TerminalCaps caps = Load(c.term, false);
    EXPECT_EQ(caps.name, c.term);
    EXPECT_FALSE(caps.utf8);
    EXPECT_EQ(caps.colours, c.colours);
    EXPECT_TRUE(caps.ecma48_sgr);
    EXPECT_TRUE(caps.am && caps.xenl);
    EXPECT_EQ(static_cast<bool>(caps.rep), c.rep);
    // rep is a callable that may be unset, so it is called only for entries expected to have it.
    if (c.rep) {
      EXPECT_EQ(caps.rep(4), "\x1b[4b");
    }
    EXPECT_EQ(static_cast<bool>(caps.ech), c.ech);
    EXPECT_EQ(caps.bce, c.bce);
    EXPECT_EQ(caps.mouse, c.mouse);
    EXPECT_EQ(Escaped(caps.cursor_block), Escaped(c.block));
    EXPECT_EQ(Escaped(caps.cursor_underline), Escaped(c.underline));
    // Motion strings are evaluated for 0-based positions, without padding.
    EXPECT_EQ(Escaped(caps.cup(4, 9)), Escaped("\x1b[5;10H"));
    // This is a distance and not a position, so 12 stays 12, while the row 4 and column 9 above
    // each went up by one.
    EXPECT_EQ(Escaped(caps.cuf(12)), Escaped("\x1b[12C"));
    EXPECT_NE(caps.AcsChar('q'), 0);
  }
}

TEST(LoadTerminalCaps, RefusesUnknownTerminalsAndThoseThatCannotAddressTheCursor) {
  struct Case {
    const char* term;
    std::string message;
  } cases[] = {
      {"no-such-terminal", "The terminal type 'no-such-terminal' is not known."},
      {"dumb", "The terminal 'dumb' cannot move the cursor."},
      {"", "The terminal type is not set (TERM)."},
  };
  for (const Case& c : cases) {
    TerminalCaps caps;
    // A marker that must survive: a refused load leaves the caller's capabilities as they were.
    caps.name = "untouched";
    std::string error;
    EXPECT_FALSE(LoadTerminalCaps(c.term, -1, true, caps, error)) << c.term;
    EXPECT_EQ(error, c.message);
    EXPECT_EQ(caps.name, "untouched");
  }
  TerminalCaps caps;
  std::string error;
  EXPECT_FALSE(LoadTerminalCaps(nullptr, -1, true, caps, error));
}

TEST(LoadTerminalCaps, ATerminalTypeTooLongForANameIsSaidToBeThat) {
  TerminalCaps caps;
  std::string error;
  // The message gives the length in place of the name, which would otherwise fill the screen with
  // 10000 characters.
  EXPECT_FALSE(LoadTerminalCaps(std::string(10000, 'x').c_str(), -1, true, caps, error));
  EXPECT_EQ(error, "The terminal type in TERM is 10000 characters long; no terminal has a name that long.");
  // A name a terminal would act on is not sent to it as it is.
  EXPECT_FALSE(LoadTerminalCaps("no\x1b]2;such\x07", -1, true, caps, error));
  EXPECT_EQ(error, "The terminal type 'no?]2;such?' is not known.");
}

// The entries of odd_terminals.ti, compiled with tic into a terminfo directory of their own
// for the time of a test.
class OddTerminals : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* source = std::getenv("ZENTREL_SOURCE_DIR");
    if (source == nullptr) GTEST_SKIP() << "ZENTREL_SOURCE_DIR is not set";
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/zentrel-terminfo-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    // Stored before tic runs, because TearDown also follows a skipped SetUp and removes the
    // directory by this name.
    dir_ = dir;
    const std::string command = "tic -o " + dir_ + " " + source +
                                "/tests/platform/terminal/odd_terminals.ti 2>/dev/null";
    if (std::system(command.c_str()) != 0) GTEST_SKIP() << "tic cannot compile the entries";
    // Left without a value when TERMINFO is not set, which tells TearDown to remove the variable
    // instead of setting it to an empty string.
    if (const char* old = std::getenv("TERMINFO")) old_ = old;
    setenv("TERMINFO", dir_.c_str(), 1);
  }
  void TearDown() override {
    if (old_)
      setenv("TERMINFO", old_->c_str(), 1);
    else
      unsetenv("TERMINFO");
    // The name is still empty when SetUp skipped before making a directory.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  std::string dir_;
  std::optional<std::string> old_;
};

TEST_F(OddTerminals, AHardCopyTerminalIsSaidToBeOne) {
  TerminalCaps caps;
  std::string error;
  EXPECT_FALSE(LoadTerminalCaps("zentrel-paper", -1, true, caps, error));
  EXPECT_EQ(error,
            "The terminal 'zentrel-paper' is a hard-copy terminal: it prints on paper and cannot "
            "move the cursor.");
}

TEST_F(OddTerminals, ACursorThatCannotBeShownAgainIsNeverHidden) {
  const TerminalCaps caps = Load("zentrel-no-cnorm");
  EXPECT_EQ(caps.cnorm, "");
  EXPECT_EQ(caps.civis, "") << "hiding it would leave the shell without a cursor";
  OutputWriter writer(caps);
  std::vector<Cell> cells(80 * 25, Cell{'x', 0x07});
  CursorState hidden;
  // Bit 0x20 of the start line is how the PC's cursor registers switch the cursor off, so this
  // frame asks for a hidden cursor and the writer has to do without the sequence for it.
  hidden.start = 0x20;
  const std::string bytes = writer.Frame(cells.data(), 80, 25, hidden);
  EXPECT_EQ(bytes.find("\x1b[?25l"), std::string::npos) << Escaped(bytes);
}

TEST_F(OddTerminals, TheSizeIsTheEntrysWhateverLinesAndColumnsSay) {
  // Neither 50 nor 150 is among the sizes expected below, so a value taken from the environment
  // would show at once.
  setenv("LINES", "50", 1);
  setenv("COLUMNS", "150", 1);
  const TerminalCaps serial = Load("zentrel-serial");
  const TerminalCaps xterm = Load("xterm-256color");
  const TerminalCaps linux_console = Load("linux");  // no lines or cols in the entry
  // Both variables belong to the whole process and would otherwise reach the tests that run later.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  EXPECT_EQ(serial.entry_columns, 100);
  EXPECT_EQ(serial.entry_rows, 30);
  EXPECT_EQ(xterm.entry_columns, 80);
  EXPECT_EQ(xterm.entry_rows, 24);
  EXPECT_EQ(linux_console.entry_columns, 0);
  EXPECT_EQ(linux_console.entry_rows, 0);
}

// The presets of the tests write the same bytes as the installed entries they stand for.
TEST(LoadTerminalCaps, PresetsWriteAsTheirEntries) {
  struct Case {
    const char* term;
    TerminalCaps preset;
  } cases[] = {
      {"xterm-256color", TerminalCaps::Xterm256()},
      {"linux", TerminalCaps::Linux()},
      {"vt100", TerminalCaps::Vt100()},
  };
  // A fixed seed gives the same frames on each run. The generator is shared by all the cases, so
  // adding or moving one changes the frames of those after it.
  std::mt19937 rng(7);
  for (const Case& c : cases) {
    for (bool utf8 : {true, false}) {
      SCOPED_TRACE(std::string(c.term) + (utf8 ? "" : " (not UTF-8)"));
      // The presets draw in the terminal's own palette.
      TerminalCaps loaded;
      std::string error;
      ASSERT_TRUE(LoadTerminalCaps(c.term, TerminalEnvironment{.terminal_palette = true}, -1, utf8, loaded, error));
      TerminalCaps preset = c.preset;
      preset.utf8 = utf8;
      // Both writers live through all six frames, so that anything they carry from one frame to
      // the next is compared too.
      OutputWriter a(loaded), b(preset);
      std::vector<Cell> cells(80 * 25);
      for (int frame = 0; frame < 6; ++frame) {
        for (Cell& cell : cells) {
          // The first frame fills every cell; later ones change about one in ten, which leaves
          // most of the screen as it was.
          if (frame == 0 || rng() % 10 == 0) {
            // Three characters in four are 177 and two attributes in three are 0x1F, so long runs
            // of equal cells occur between the random ones. The braces fix the order of the calls
            // to rng.
            cell = Cell{static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 256 : 177),
                        static_cast<uint8_t>(rng() % 3 == 0 ? rng() % 256 : 0x1F)};
          }
        }
        CursorState cursor;
        cursor.column = 1 + static_cast<int>(rng() % 80);
        cursor.start = frame % 3 == 0 ? 0x20 : (frame % 2 == 0 ? 0 : 13);
        ASSERT_EQ(Escaped(a.Frame(cells.data(), 80, 25, cursor)),
                  Escaped(b.Frame(cells.data(), 80, 25, cursor)))
            << "frame " << frame;
      }
    }
  }
}

// The PC's 16 colours as each kind of terminal shows them, replayed through libvterm (its
// palette for indexes): the VGA's own colours where the terminal has more than 16 (the
// nearest of the 256-colour cube, or exact in RGB where the entry or COLORTERM says so),
// the ANSI colours on 16- and 8-colour terminals and wherever ZENTREL_PALETTE=terminal asks
// for the terminal's palette, none at all with NO_COLOR. Bright backgrounds (the blink bit)
// as their own colours except on eight.
TEST(LoadTerminalCaps, ThePcColoursShowAsTheVgaWhereTheTerminalHasMoreThanSixteen) {
  enum Shown { kVgaCube, kVgaRgb, kAnsi16, kAnsi8, kNone };
  TerminalEnvironment rgb, own, none, screen_rgb;
  // This lifts xterm-256color to exact RGB, but xterm-16color is expected to keep its 16 colours.
  rgb.rgb = true;
  // rgb is set as well, to show that asking for the terminal's palette wins over it.
  own.terminal_palette = own.rgb = true;
  none.no_colour = true;
  // Under GNU screen the RGB request is expected to have no effect: the case below still gets the
  // cube.
  screen_rgb.gnu_screen = screen_rgb.rgb = true;
  struct Case {
    const char* term;
    TerminalEnvironment environment;
    Shown shown;
  } cases[] = {
      {"xterm-256color", {}, kVgaCube},
      {"xterm-256color", rgb, kVgaRgb},
      {"xterm-256color", screen_rgb, kVgaCube},
      {"rxvt-unicode-256color", {}, kVgaCube},
      {"screen-256color", {}, kVgaCube},
      {"tmux-256color", {}, kVgaCube},
      {"xterm-direct", {}, kVgaRgb},
      {"tmux-direct", {}, kVgaRgb},
      {"xterm-16color", {}, kAnsi16},
      {"xterm-16color", rgb, kAnsi16},
      {"xterm", {}, kAnsi8},
      {"linux", {}, kAnsi8},
      {"xterm-256color", own, kAnsi16},
      {"xterm-direct", own, kAnsi16},
      {"xterm-256color", none, kNone},
      {"xterm-direct", none, kNone},
  };
  // The PC counts blue as 1 and red as 4, ANSI the other way round, so 1 and 4 change places, as
  // do 3 and 6.
  constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // A cube index is 16 + 36r + 6g + b with steps from 0 to 5. Brown, AA5500, has the steps 3, 1, 0
  // and gives 16 + 108 + 6 = 130. The two greys, 248 and 240, come from the grey ramp, where 168
  // is nearer to 170 than the cube's 175.
  constexpr int kCube[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  constexpr int kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.environment.rgb ? " COLORTERM=truecolor" : "") +
                 (c.environment.terminal_palette ? " ZENTREL_PALETTE=terminal" : "") +
                 (c.environment.no_colour ? " NO_COLOR=1" : "") + (c.environment.gnu_screen ? " STY" : ""));
    TerminalCaps caps;
    std::string error;
    ASSERT_TRUE(LoadTerminalCaps(c.term, c.environment, -1, true, caps, error)) << error;
    EXPECT_EQ(caps.colours == 0, c.shown == kNone);
    OutputWriter w(caps);
    std::vector<Cell> cells(16 * 2);
    for (int i = 0; i < 16; ++i) {
      cells[static_cast<std::size_t>(i)] = Cell{'A', static_cast<uint8_t>(i)};
      // The top row shows each colour as a foreground, the bottom row as a background. There bit 3
      // of the colour moves to the blink bit and the rest to bits 4 to 6: colour 12 with white
      // text is 0x80 + 0x40 + 15 = 0xCF.
      const int blink = (i & 8) != 0 ? 0x80 : 0;
      cells[static_cast<std::size_t>(16 + i)] = Cell{'B', static_cast<uint8_t>(blink | ((i & 7) << 4) | 15)};
    }
    CursorState cursor;
    cursor.start = 0x20;
    test::VtermScreen vt(16, 2);
    const std::string f = w.Frame(cells.data(), 16, 2, cursor);
    vt.Feed(f);
    for (int i = 0; i < 16; ++i) {
      SCOPED_TRACE("PC colour " + std::to_string(i) + ": " + Escaped(f));
      // The screen counts columns and rows from 1, the cells from 0.
      const int x = i + 1;
      switch (c.shown) {
        case kVgaCube:
          EXPECT_EQ(vt.Foreground(x, 1), kCube[i]);
          EXPECT_EQ(vt.Background(x, 2), kCube[i]);
          break;
        case kVgaRgb:
          EXPECT_EQ(vt.ForegroundRgb(x, 1), kVga[i]);
          EXPECT_EQ(vt.BackgroundRgb(x, 2), kVga[i]);
          break;
        case kAnsi16:
          // PC colour 12 is base 4 plus the bright bit, so 1 + 8 = 9 is expected in both rows.
          EXPECT_EQ(vt.Foreground(x, 1), kAnsiOfPc[i & 7] + (i & 8));
          EXPECT_EQ(vt.Background(x, 2), kAnsiOfPc[i & 7] + (i & 8));
          break;
        case kAnsi8:
          EXPECT_EQ(vt.Foreground(x, 1), kAnsiOfPc[i & 7]);
          // With eight colours brightness survives only as bold text. Colour 12 is expected as a
          // bold 1 in the foreground and a plain 1 in the background, the same as colour 4.
          EXPECT_EQ(vt.Bold(x, 1), (i & 8) != 0);
          EXPECT_EQ(vt.Background(x, 2), kAnsiOfPc[i & 7]);
          break;
        case kNone:
          EXPECT_EQ(vt.Foreground(x, 1), -1);
          EXPECT_EQ(vt.Background(x, 2), -1);
          break;
      }
    }
  }
}

}  // namespace
}  // namespace zentrel
