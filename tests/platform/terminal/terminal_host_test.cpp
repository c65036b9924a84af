#include "platform/terminal/terminal_host.h"

#include <gtest/gtest.h>

#include "support/vterm_screen.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "fake_terminal.h"
#include "support/vterm_screen.h"

namespace zentrel {
namespace {

using test::BlockedForever;
using test::FakeExit;
using test::FakeTerminal;
using test::kForever;

std::string Escaped(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += c == '\x1b' ? std::string("\\e") : std::string(1, c);
  return out;
}

class TerminalHostTest : public ::testing::Test {
 protected:
  std::unique_ptr<TerminalHost> Open(const char* term = "xterm-256color") { return OpenOn(fake, term); }

  // What the host is opened with on a fake terminal.
  static TerminalHost::Options OptionsOn(FakeTerminal& terminal,
                                         const char* term = "xterm-256color") {
    TerminalHost::Options options;
    options.system = &terminal;
    options.in_fd = FakeTerminal::kIn;
    options.out_fd = FakeTerminal::kOut;
    options.term = term;
    return options;
  }

  // A host on a terminal, opened, with what the opening wrote forgotten.
  static std::unique_ptr<TerminalHost> OpenOn(FakeTerminal& terminal,
                                              const char* term = "xterm-256color",
                                              const TerminalEnvironment& environment = {}) {
    TerminalHost::Options options = OptionsOn(terminal, term);
    options.environment = environment;
    options.utf8 = true;
    std::string error;
    int status = -1;
    auto host = TerminalHost::Open(options, error, status);
    EXPECT_TRUE(host) << error;
    EXPECT_EQ(status, 0);
    terminal.writes.clear();
    terminal.log.clear();
    terminal.poll_timeouts.clear();
    return host;
  }

  // An 80 x 25 screen of blanks with some text on it.
  std::vector<Cell> Screen(int rows = 25) {
    std::vector<Cell> cells(static_cast<std::size_t>(80 * rows));
    Put(cells, 3, 2, "HELLO");
    return cells;
  }
  // Cells lie row after row, 80 to a row, and positions count from 1: column 3 of row 2 is index
  // 82. Text that runs past column 80 would go on in the next row.
  static void Put(std::vector<Cell>& cells, int column, int row, std::string_view text,
                  uint8_t attr = 0x1F) {
    for (char c : text)
      cells[static_cast<std::size_t>((row - 1) * 80 + column++ - 1)] = Cell{static_cast<uint8_t>(c), attr};
  }

  // A host, opened, with `bytes` to arrive at `at_ms`.
  std::unique_ptr<TerminalHost> OpenWithInputAt(uint64_t at_ms, std::string bytes) {
    // The input is scheduled after the opening, so the host cannot take it before the test starts
    // to wait.
    auto host = Open();
    fake.InputAt(at_ms, std::move(bytes));
    return host;
  }

  FakeTerminal fake;
  CursorState cursor;
  InputEvent event;  // where the tests have the host hand over what it waited for
};

TEST_F(TerminalHostTest, OpenRefusesWhatItCannotRunOn) {
  struct Case {
    const char* name;
    bool in_tty, out_tty;
    const char* term;
    int columns, rows;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"stdin not a tty", false, true, "xterm", 80, 25, 3,
       "zentrel-setup: standard input is not a terminal; run it at a console or in a terminal window."},
      {"stdout not a tty", true, false, "xterm", 80, 25, 3,
       "zentrel-setup: standard output is not a terminal; run it at a console or in a terminal window."},
      {"no TERM", true, true, "", 80, 25, 3, "TERM"},
      {"unknown TERM", true, true, "no-such-terminal-zz", 80, 25, 3, "no-such-terminal-zz"},
      {"no cursor addressing", true, true, "dumb", 80, 25, 3, "cannot move the cursor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal;
    terminal.in_is_tty = c.in_tty;
    terminal.out_is_tty = c.out_tty;
    terminal.columns = c.columns;
    terminal.rows = c.rows;
    TerminalHost::Options options;
    options.system = &terminal;
    options.in_fd = FakeTerminal::kIn;
    options.out_fd = FakeTerminal::kOut;
    options.term = c.term;
    std::string error;
    // Starts at 0, the status of success, so each case shows that the refusal sets its own number.
    int status = 0;
    EXPECT_EQ(TerminalHost::Open(options, error, status), nullptr);
    EXPECT_EQ(status, c.status);
    // The expected message is searched for as a part of the error, so some cases give just the
    // words that matter.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The checks come before any output: a stream that is no terminal, or a terminal of unknown
    // type, must not receive escape strings.
    EXPECT_TRUE(terminal.writes.empty());
    EXPECT_NE(terminal.current.c_lflag & ECHO, 0u) << "the terminal settings were left alone";
  }
}

TEST_F(TerminalHostTest, ATerminalThatRefusesRawModeIsLeftAsItWas) {
  // Here the checks on the terminal succeed and the change of its settings is what fails, a later
  // point at which Open can still give up.
  fake.refuse_settings = true;
  TerminalHost::Options options = OptionsOn(fake);
  std::string error;
  int status = 0;
  EXPECT_EQ(TerminalHost::Open(options, error, status), nullptr);
  EXPECT_EQ(status, 3);
  EXPECT_NE(error.find("cannot set up the terminal"), std::string::npos) << error;
  EXPECT_TRUE(fake.writes.empty()) << "no mode was set, so none is undone";
}

TEST_F(TerminalHostTest, OpenSetsRawInputKeepingSignalKeysAndEntersTheModesInOrder) {
  TerminalHost::Options options = OptionsOn(fake);
  std::string error;
  int status = -1;
  auto host = TerminalHost::Open(options, error, status);
  ASSERT_TRUE(host) << error;
  // Without ICANON and ECHO each key arrives at once and unseen. ISIG stays, so Ctrl-C is still a
  // signal. Without ICRNL the Enter key arrives as a carriage return, and without OPOST line feeds
  // go out unchanged.
  EXPECT_EQ(fake.current.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
  EXPECT_NE(fake.current.c_lflag & ISIG, 0u);
  EXPECT_EQ(fake.current.c_iflag & (ICRNL | IXON), 0u);
  EXPECT_EQ(fake.current.c_oflag & OPOST, 0u);
  const std::string out = fake.Output();
  const auto alternate = out.find("\x1b[?1049h");
  const auto keypad = out.find("\x1b[?1h");
  const auto meta = out.find("\x1b[?1036h");
  // Mode 1000 reports clicks, 1002 adds motion with a button held, and 1006 chooses the number
  // format that the input in these tests uses.
  const auto mouse = out.find("\x1b[?1000h\x1b[?1002h\x1b[?1006h");
  ASSERT_NE(alternate, std::string::npos);
  ASSERT_NE(keypad, std::string::npos);
  ASSERT_NE(meta, std::string::npos);
  ASSERT_NE(mouse, std::string::npos);
  // The order counts because the modes are undone in reverse on the way out, with the alternate
  // screen left last.
  EXPECT_TRUE(alternate < keypad && keypad < meta && meta < mouse);
  EXPECT_EQ(out.find("\x1b[?1003h"), std::string::npos) << "no all-motion reports";
}

TEST_F(TerminalHostTest, WhatTheTerminalOffersDecidesProfileAndMouseAndTheScreenHas25Rows) {
  struct Case {
    const char* term;
    TerminalEnvironment environment;
    int rows;
    bool colour;
    bool mouse;
    int program_rows;
  };
  const Case cases[] = {
      {"xterm-256color", {}, 25, true, true, 25},
      {"tmux-256color", {}, 50, true, true, 25},
      {"vt100", {}, 25, false, false, 25},
      {"xterm-256color", {}, 24, true, true, 25},
      {"xterm-256color", {}, 300, true, true, 25},
      // tmux reports the mouse whatever TERM says; GNU screen would hold a lone Esc with it.
      {"vt100", {.tmux = true}, 25, false, true, 25},
      {"xterm-256color", {.gnu_screen = true}, 25, true, false, 25},
      {"screen-256color", {}, 25, true, false, 25},
      {"screen-256color", {.tmux = true}, 25, true, true, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.environment.tmux ? " TMUX" : "") +
                 (c.environment.gnu_screen ? " STY" : ""));
    FakeTerminal terminal;
    terminal.rows = c.rows;
    TerminalHost::Options options;
    options.system = &terminal;
    options.in_fd = FakeTerminal::kIn;
    options.out_fd = FakeTerminal::kOut;
    options.term = c.term;
    options.environment = c.environment;
    std::string error;
    int status = -1;
    auto host = TerminalHost::Open(options, error, status);
    ASSERT_TRUE(host) << error;
    // Mode 3 is the PC's colour text mode and 7 its monochrome one; the vt100 cases have no
    // colours and get 7.
    EXPECT_EQ(host->Profile().video_mode, c.colour ? 3 : 7);
    EXPECT_EQ(host->MousePresent(), c.mouse);
    EXPECT_EQ(host->MouseButtons(), c.mouse ? 3 : 0);
    // The program sees 25 rows whether the terminal has 24, 50 or 300; fitting them in is the
    // host's work.
    EXPECT_EQ(host->Rows(), c.program_rows);
    EXPECT_EQ(terminal.Output().find("\x1b[?1000h") != std::string::npos, c.mouse)
        << "mouse reporting is turned on only where it is used";
  }
}

TEST_F(TerminalHostTest, WaitingWithNoDeadlineSleepsInPollWithoutATimeout) {
  auto host = OpenWithInputAt(60000, "a");
  ASSERT_TRUE(host->WaitInput(kForever, event));
  EXPECT_EQ(event.kind, InputEvent::Kind::kKey);
  EXPECT_EQ(event.key.ch, 'a');
  // Exactly one poll without a timeout: the host does not wake up now and then while nothing
  // happens.
  EXPECT_EQ(fake.poll_timeouts, std::vector<int>{-1});
  EXPECT_EQ(fake.now, 60000u);
}

TEST_F(TerminalHostTest, WaitingUntilADeadlineSleepsOnceAndAnswersFalse) {
  auto host = Open();
  // A deadline is a point in time and not a length. The fake clock stands at 1000 after the
  // opening, so 1500 means one sleep of 500.
  EXPECT_FALSE(host->WaitInput(1500, event));
  EXPECT_EQ(fake.poll_timeouts, std::vector<int>{500});
  EXPECT_EQ(fake.now, 1500u);
}

TEST_F(TerminalHostTest, DeadlineZeroTakesWhatIsThereWithoutSleeping) {
  auto host = OpenWithInputAt(1000, "xy");
  // A deadline of 0 has long passed, but input that is already there is still delivered. Both keys
  // come from one arrival, so the second must be kept between the calls.
  ASSERT_TRUE(host->WaitInput(0, event));
  EXPECT_EQ(event.key.ch, 'x');
  ASSERT_TRUE(host->WaitInput(0, event));
  EXPECT_EQ(event.key.ch, 'y');
  EXPECT_FALSE(host->WaitInput(0, event));
  for (int timeout : fake.poll_timeouts) EXPECT_EQ(timeout, 0);
  EXPECT_EQ(fake.now, 1000u);
}

TEST_F(TerminalHostTest, ALoneEscIsAKeyFiftyMillisecondsAfterItArrived) {
  auto host = OpenWithInputAt(2000, "\x1b");
  ASSERT_TRUE(host->WaitInput(kForever, event));
  EXPECT_EQ(event.key, (KeyStroke{27, 1, 0}));
  EXPECT_EQ(fake.now, 2050u);
  // The first poll lasts until the byte comes. The second gives the rest of a possible sequence 50
  // ms to follow, and when nothing does, the Esc counts as a key.
  EXPECT_EQ(fake.poll_timeouts, (std::vector<int>{-1, 50}));
}

TEST_F(TerminalHostTest, AnEscSequenceSplitAcrossReadsIsOneKey) {
  auto host = OpenWithInputAt(2000, "\x1b");
  // The rest comes 10 ms after the Esc, inside the 50 ms, so the two reads make one Up key and no
  // time is spent after the last byte.
  fake.InputAt(2010, "[A");
  ASSERT_TRUE(host->WaitInput(kForever, event));
  EXPECT_EQ(event.key.ch, 0);
  EXPECT_EQ(event.key.scan, 72);  // Up
  EXPECT_EQ(fake.now, 2010u);
}

TEST_F(TerminalHostTest, WhatIsNotTakenYetStaysInTheTerminal) {
  // A megabyte at once: the host reads no more than one buffer ahead of what it delivers.
  auto host = OpenWithInputAt(1000, std::string(1 << 20, 'a'));
  for (int i = 0; i < 10000; ++i) {
    ASSERT_TRUE(host->WaitInput(0, event));
    ASSERT_EQ(event.key.ch, 'a');
    // The left side is what the host has read so far. After the first key it may be at most 1 +
    // 4096 bytes, and each further key allows one more.
    ASSERT_LE((1u << 20) - fake.Unread(), static_cast<std::size_t>(i + 1 + 4096));
  }
}

TEST_F(TerminalHostTest, AKeySequenceCutByTheEndOfAFullReadStaysOneKeyWhenTakenLate) {
  // The buffer of one read ends just after the Esc of Down; the program comes back for
  // the rest only 200 ms later.
  auto host = OpenWithInputAt(1000, std::string(4095, 'a') + "\x1b[Bz");
  for (int i = 0; i < 4095; ++i) ASSERT_TRUE(host->WaitInput(0, event));
  // This is well over the 50 ms allowed to a lone Esc. The host must look for bytes that are
  // already waiting before it lets the time decide, or Down would fall apart into three keys.
  fake.now += 200;
  ASSERT_TRUE(host->WaitInput(0, event));
  EXPECT_EQ(event.key, (KeyStroke{0, 80, 0})) << "Down, not Esc [ B";
  ASSERT_TRUE(host->WaitInput(0, event));
  EXPECT_EQ(event.key.ch, 'z');
}

TEST_F(TerminalHostTest, MouseReportsQueueUpWithKeys) {
  auto host = OpenWithInputAt(1000, "\x1b[<0;10;5Mz");
  ASSERT_TRUE(host->WaitInput(0, event));
  EXPECT_EQ(event.kind, InputEvent::Kind::kMouse);
  // The report reads button 0, column 10, row 5, and the final M means pressed. The z behind it
  // shows that the parser stops at the end of the report.
  EXPECT_EQ(event.mouse, (MouseReport{kLeftButton, 10, 5}));
  ASSERT_TRUE(host->WaitInput(0, event));
  EXPECT_EQ(event.key.ch, 'z');
}

TEST_F(TerminalHostTest, PresentWritesOneFrameAndNothingWhenNothingChanged) {
  auto host = Open();
  std::vector<Cell> cells = Screen();
  host->Present(cells.data(), 80, 25, cursor);
  ASSERT_EQ(fake.writes.size(), 1u);
  EXPECT_NE(fake.writes[0].find("HELLO"), std::string::npos);

  // The host remembers what the terminal shows, so the same cells and cursor cost no write at all.
  host->Present(cells.data(), 80, 25, cursor);
  EXPECT_EQ(fake.writes.size(), 1u);

  Put(cells, 40, 10, "WORLD");
  host->Present(cells.data(), 80, 25, cursor);
  ASSERT_EQ(fake.writes.size(), 2u);
  EXPECT_NE(fake.writes[1].find("WORLD"), std::string::npos);
  // Only the difference is sent: text that was already on the terminal is not repeated in the
  // second write.
  EXPECT_EQ(fake.writes[1].find("HELLO"), std::string::npos);
}

TEST_F(TerminalHostTest, PartialAndInterruptedWritesStillDeliverTheWholeFrame) {
  std::vector<Cell> cells = Screen();
  Put(cells, 1, 25, "LAST LINE");
  // A second terminal without faults gives the bytes to expect, so the test does not depend on how
  // a frame is encoded.
  FakeTerminal reference;
  auto reference_host = OpenOn(reference);
  reference_host->Present(cells.data(), 80, 25, cursor);

  auto host = Open();
  fake.interrupt_next_write = true;
  // With 7 bytes a write the frame goes out in many pieces. A host that did not continue from the
  // count returned would lose or repeat some, and the comparison of the joined output would show
  // it.
  fake.write_limit = 7;
  host->Present(cells.data(), 80, 25, cursor);
  EXPECT_GT(fake.writes.size(), 1u);
  EXPECT_EQ(fake.Output(), reference.Output());
}

TEST_F(TerminalHostTest, AnInterruptedWaitGoesOnWaiting) {
  auto host = Open();
  // The interrupted poll brings no event and must not end the wait, so a second poll without a
  // timeout follows.
  fake.interrupt_next_poll = true;
  fake.InputAt(5000, "q");
  ASSERT_TRUE(host->WaitInput(kForever, event));
  EXPECT_EQ(event.key.ch, 'q');
  EXPECT_EQ(fake.poll_timeouts, (std::vector<int>{-1, -1}));
}

TEST_F(TerminalHostTest, APendingEscShortensTheWaitForALaterDeadline) {
  auto host = OpenWithInputAt(1000, "\x1b");
  // The first poll may last the whole 9000 - 1000 = 8000 ms.
  ASSERT_TRUE(host->WaitInput(9000, event));
  EXPECT_EQ(event.key.ch, 27);
  // The first wait ends at once with the Esc; the next one lasts only until it is a key.
  EXPECT_EQ(fake.poll_timeouts, (std::vector<int>{8000, 50}));
  EXPECT_EQ(fake.now, 1050u);
}

TEST_F(TerminalHostTest, AResizeRepaintsEverythingAtOnce) {
  auto host = Open();
  std::vector<Cell> cells = Screen();
  host->Present(cells.data(), 80, 25, cursor);
  fake.writes.clear();
  fake.ResizeAt(2000, 100, 40);
  // The answer is false because a resize is no event for the program; the repaint has been done
  // inside the wait.
  EXPECT_FALSE(host->WaitInput(3000, event));
  ASSERT_EQ(fake.writes.size(), 1u);
  const auto clear = fake.writes[0].find("\x1b[H\x1b[2J");
  ASSERT_NE(clear, std::string::npos) << "the screen is cleared first";
  EXPECT_LT(clear, fake.writes[0].find("HELLO"));
  EXPECT_EQ(host->Rows(), 25) << "the program's screen keeps its 25 rows";
  // The repaint has already shown these cells, so presenting them again adds nothing.
  host->Present(cells.data(), 80, 25, cursor);
  EXPECT_EQ(fake.writes.size(), 1u);
}

// --- The screen on terminals of other sizes ---

// The program's screen: HELLO on row 2, TOP on row 1, KEYS on row 25.
std::vector<Cell> SizedScreen() {
  // The screen is filled with a shade on blue instead of blanks, so its cells cannot be mistaken
  // for the margin around it. The words on rows 1, 2 and 25 tell which rows are in view.
  std::vector<Cell> cells(80 * 25, Cell{177, 0x17});
  auto put = [&](int column, int row, std::string_view text) {
    for (char c : text)
      cells[static_cast<std::size_t>((row - 1) * 80 + column++ - 1)] = Cell{static_cast<uint8_t>(c), 0x1F};
  };
  put(3, 2, "HELLO");
  put(1, 1, "TOP");
  put(70, 25, "KEYS");
  return cells;
}

CursorState ShownAt(int column, int row) {
  CursorState c;
  c.column = column;
  c.row = row;
  return c;
}

// The value 0x20 in the start line switches the cursor off, as it does on the PC's display
// hardware.
CursorState Hidden() {
  CursorState c;
  c.start = 0x20;
  return c;
}

// The text of a row of the emulated terminal, from a column on.
std::string RowText(const test::VtermScreen& vt, int row, int column, int count) {
  std::string text;
  for (int c = column; c < column + count; ++c) text += vt.CellText(c, row);
  return text;
}

// The words on the emulated terminal, one space between them.
std::string Words(const test::VtermScreen& vt) {
  // The message is broken into lines to suit the terminal's width. Taking each run of blanks and
  // each row end as one space makes the text comparable whatever the width.
  std::string words;
  for (int row = 1; row <= vt.Rows(); ++row) {
    for (int column = 1; column <= vt.Columns(); ++column) {
      const std::string ch = vt.CellText(column, row);
      if (ch != " ") {
        words += ch;
      } else if (!words.empty() && words.back() != ' ') {
        words += ' ';
      }
    }
    if (!words.empty() && words.back() != ' ') words += ' ';
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

TEST_F(TerminalHostTest, ALargerTerminalShowsTheScreenCentredInABlankMargin) {
  struct Case {
    int columns, rows;
    int left, top;  // cells left of and above the screen
  };
  // The margin is half of what is left over, rounded down: 100 x 30 leaves 20 columns and 5 rows,
  // so 10 go to the left and 2 above.
  for (const Case& c : {Case{100, 30, 10, 2}, Case{132, 43, 26, 9}, Case{200, 60, 60, 17}}) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    FakeTerminal terminal;
    terminal.columns = c.columns;
    terminal.rows = c.rows;
    auto host = OpenOn(terminal);
    test::VtermScreen vt(c.columns, c.rows);
    // Coloured leftovers are put on the emulated screen first, so a margin that was assumed to be
    // blank and not cleared would show.
    vt.Feed("\x1b[41mleft over from the shell\x1b[20;5Hmore");
    std::vector<Cell> cells = SizedScreen();
    host->Present(cells.data(), 80, 25, ShownAt(5, 7));
    ASSERT_EQ(terminal.writes.size(), 1u);
    vt.Feed(terminal.Output());
    // HELLO starts at column 3 of row 2 on the program's screen, which is column 13 of row 4 on a
    // terminal of 100 x 30.
    EXPECT_EQ(RowText(vt, c.top + 2, c.left + 3, 5), "HELLO") << vt.Dump();
    EXPECT_EQ(RowText(vt, c.top + 25, c.left + 70, 4), "KEYS");
    EXPECT_EQ(RowText(vt, c.top + 1, c.left + 1, 3), "TOP");
    EXPECT_EQ(vt.CursorColumn(), c.left + 5);
    EXPECT_EQ(vt.CursorRow(), c.top + 7);
    // The margin: blank, in the terminal's own colours.
    const int margin[][2] = {{1, 1}, {c.left, c.top + 1}, {c.left + 81, c.top + 25},
                             {c.columns, c.rows}, {5, 20}, {c.left + 40, c.top + 26}};
    // The cells tested are two opposite corners and cells right beside the edges of the screen,
    // where an offset wrong by one would show first. A background of -1 is the terminal's own.
    for (const auto& m : margin) {
      SCOPED_TRACE("margin cell " + std::to_string(m[0]) + ", " + std::to_string(m[1]));
      EXPECT_EQ(vt.CellText(m[0], m[1]), " ");
      EXPECT_EQ(vt.Background(m[0], m[1]), -1);
    }
  }
}

TEST_F(TerminalHostTest, ATerminalOfNoSizeTakesLinesAndColumnsThenTheEntrysThen80x24) {
  struct Case {
    int lines, columns;  // LINES and COLUMNS (0: not set)
    int width, height;   // the size the screen is placed on
  };
  // xterm-256color's entry says 80 x 24: rows 2-25 of the screen on its 24 rows.
  for (const Case& c : {Case{30, 100, 100, 30}, Case{0, 0, 80, 24}, Case{0, 132, 132, 24}, Case{43, 0, 80, 43}}) {
    SCOPED_TRACE("LINES " + std::to_string(c.lines) + ", COLUMNS " + std::to_string(c.columns));
    FakeTerminal terminal;
    terminal.columns = terminal.rows = 0;
    TerminalHost::Options options = OptionsOn(terminal);
    options.utf8 = true;
    options.lines = c.lines;
    options.columns = c.columns;
    std::string error;
    int status = -1;
    auto host = TerminalHost::Open(options, error, status);
    ASSERT_TRUE(host) << error;
    EXPECT_EQ(status, 0);
    terminal.writes.clear();
    std::vector<Cell> cells = SizedScreen();
    host->Present(cells.data(), 80, 25, ShownAt(5, 7));
    test::VtermScreen vt(c.width, c.height);
    vt.Feed(terminal.Output());
    const int left = (c.width - 80) / 2;
    const int top = c.height >= 25 ? (c.height - 25) / 2 : -1;
    EXPECT_EQ(RowText(vt, top + 2, left + 3, 5), "HELLO") << vt.Dump();
    EXPECT_EQ(RowText(vt, top + 25, left + 70, 4), "KEYS");
  }
}

TEST_F(TerminalHostTest, AResizeCentresTheScreenAgain) {
  fake.columns = 100;
  fake.rows = 30;
  auto host = Open();
  std::vector<Cell> cells = SizedScreen();
  host->Present(cells.data(), 80, 25, Hidden());
  fake.writes.clear();
  // The margins grow from 10 and 2 to 26 and 9, so nothing of the old picture is in its place and
  // a partial update would not do.
  fake.ResizeAt(2000, 132, 43);
  EXPECT_FALSE(host->WaitInput(3000, event));
  test::VtermScreen vt(132, 43);
  vt.Feed("\x1b[44m\x1b[2J");  // what the old picture left, in a colour of its own
  vt.Feed(fake.Output());
  EXPECT_EQ(RowText(vt, 9 + 2, 26 + 3, 5), "HELLO") << vt.Dump();
  EXPECT_EQ(vt.Background(1, 1), -1);
  EXPECT_EQ(vt.Background(132, 43), -1);
  EXPECT_EQ(vt.CellText(26 + 81, 9 + 1), " ");
}

TEST_F(TerminalHostTest, MouseReportsLandOnTheScreenCellsAndClicksInTheMarginAreNone) {
  fake.columns = 100;
  fake.rows = 30;
  auto host = Open();
  // A click in the margin, then one on the screen's cell (3, 2), at terminal cell (13, 4).
  fake.InputAt(1000, "\x1b[<0;5;5M\x1b[<0;5;5m\x1b[<0;13;4M\x1b[<0;13;4m");
  // The first event handed over is the second click: the press and release at (5, 5) lie in the
  // margin and are dropped. The other click is shifted by the margins, 13 - 10 = 3 and 4 - 2 = 2.
  ASSERT_TRUE(host->WaitInput(0, event));
  EXPECT_EQ(event.mouse, (MouseReport{kLeftButton, 3, 2}));
  ASSERT_TRUE(host->WaitInput(0, event));
  // A release is a report with no button down, at the same cell.
  EXPECT_EQ(event.mouse, (MouseReport{0, 3, 2}));
  EXPECT_FALSE(host->WaitInput(0, event));
}

TEST_F(TerminalHostTest, TwentyFourRowsShowRowsTwoToTwentyFiveUnlessRowOneIsNeeded) {
  // One row too few for the program's 25, so the host shows either rows 1 to 24 or rows 2 to 25.
  fake.rows = 24;
  auto host = Open();
  EXPECT_EQ(host->Rows(), 25);
  std::vector<Cell> cells = SizedScreen();
  test::VtermScreen vt(80, 24);
  // Feeds just the new output to the same emulated screen, so a change of view must also put right
  // what the last frame left. Exactly one of TOP and KEYS may be visible, and HELLO stands on
  // terminal row 2 or 1 to match.
  auto shows_top = [&] {
    vt.Feed(fake.Output());
    fake.writes.clear();
    const bool top = RowText(vt, 1, 1, 3) == "TOP";
    EXPECT_EQ(RowText(vt, top ? 2 : 1, 3, 5), "HELLO") << vt.Dump();
    EXPECT_EQ(RowText(vt, 24, 70, 4) == "KEYS", !top);
    return top;
  };
  host->Present(cells.data(), 80, 25, Hidden());
  EXPECT_FALSE(shows_top()) << "the key help of row 25 is shown";
  host->Present(cells.data(), 80, 25, ShownAt(6, 25));
  EXPECT_FALSE(shows_top());
  // Row 25 of the program is the terminal's row 24 in this view.
  EXPECT_EQ(vt.CursorRow(), 24);

  // The text cursor on row 1: the screen moves down in one write.
  host->Present(cells.data(), 80, 25, ShownAt(7, 1));
  ASSERT_EQ(fake.writes.size(), 1u);
  EXPECT_TRUE(shows_top());
  EXPECT_EQ(vt.CursorRow(), 1);
  EXPECT_EQ(vt.CursorColumn(), 7);
  fake.InputAt(1000, "\x1b[<0;30;1M\x1b[<0;30;1m");
  ASSERT_TRUE(host->WaitInput(0, event));
  EXPECT_EQ(event.mouse, (MouseReport{kLeftButton, 30, 1})) << "mouse rows follow the view";
  ASSERT_TRUE(host->WaitInput(0, event));

  // With the cursor hidden nothing needs row 1 any more, so the view goes back to rows 2 to 25.
  host->Present(cells.data(), 80, 25, Hidden());
  EXPECT_FALSE(shows_top());
  fake.InputAt(1000, "\x1b[<0;30;1M\x1b[<0;30;24M");
  ASSERT_TRUE(host->WaitInput(0, event));
  // In this view terminal rows 1 and 24 are the program's rows 2 and 25; one press earlier, with
  // the other view, terminal row 1 was row 1.
  EXPECT_EQ(event.mouse, (MouseReport{kLeftButton, 30, 2}));
  ASSERT_TRUE(host->WaitInput(0, event));
  EXPECT_EQ(event.mouse, (MouseReport{kLeftButton, 30, 25}));
  // Lets go of the button, so that none is held when the view changes below; a held one would
  // bring a mouse report of its own.
  fake.InputAt(1000, "\x1b[<0;30;24m");
  ASSERT_TRUE(host->WaitInput(0, event));

  // A window moved up to the top of the view, then on to row 1, then ending its move there.
  host->MoveWindow(WindowMove{true, 20, 3, 50, 10});
  host->Present(cells.data(), 80, 25, Hidden());
  EXPECT_FALSE(shows_top());
  // The view changes when the window reaches row 2, before it needs row 1. Row 2 is then at the
  // terminal's top edge, and the pointer could not drag the window any higher.
  host->MoveWindow(WindowMove{true, 20, 2, 50, 9});
  host->Present(cells.data(), 80, 25, Hidden());
  EXPECT_TRUE(shows_top());
  host->MoveWindow(WindowMove{true, 20, 1, 50, 8});
  host->Present(cells.data(), 80, 25, Hidden());
  EXPECT_TRUE(shows_top());
  // An empty WindowMove means that the move has ended. The window stays where it is, but it no
  // longer holds the view at the top.
  host->MoveWindow(WindowMove{});
  host->Present(cells.data(), 80, 25, Hidden());
  EXPECT_FALSE(shows_top());
}

TEST_F(TerminalHostTest, ADragAcrossAChangeOfViewGoesOnFromTheCellUnderThePointer) {
  fake.rows = 24;
  auto host = Open();
  std::vector<Cell> cells = SizedScreen();
  host->Present(cells.data(), 80, 25, Hidden());
  // Pressed and dragged up to the terminal's top row: the screen's row 2.
  fake.InputAt(1000, "\x1b[<0;30;5M\x1b[<32;30;1M");
  ASSERT_TRUE(host->WaitInput(0, event));
  ASSERT_TRUE(host->WaitInput(0, event));
  EXPECT_EQ(event.mouse, (MouseReport{kLeftButton, 30, 2}));
  // The window follows to row 2, and the view moves to rows 1-24: the pointer, where it
  // was, is over row 1 now.
  host->MoveWindow(WindowMove{true, 25, 2, 55, 10});
  host->Present(cells.data(), 80, 25, Hidden());
  // No new input has arrived: the host makes this report itself because the cell under the resting
  // pointer changed. Without it the window would stop at row 2, since a pointer at the top edge
  // has nowhere left to go.
  ASSERT_TRUE(host->WaitInput(0, event));
  EXPECT_EQ(event.kind, InputEvent::Kind::kMouse);
  EXPECT_EQ(event.mouse, (MouseReport{kLeftButton, 30, 1}));
  // The change of view is reported once and not at each wait.
  EXPECT_FALSE(host->WaitInput(0, event));
  // Without a button held a change of view reports nothing.
  fake.InputAt(1000, "\x1b[<0;30;1m");
  ASSERT_TRUE(host->WaitInput(0, event));
  host->MoveWindow(WindowMove{});
  host->Present(cells.data(), 80, 25, Hidden());
  EXPECT_FALSE(host->WaitInput(0, event));
}

TEST_F(TerminalHostTest, AtTheStartATooSmallTerminalShowsTheMessageUntilItGrows) {
  fake.columns = 70;
  fake.rows = 20;
  // All this is scheduled before Open, because Open itself waits until the terminal is large
  // enough and takes the input that comes meanwhile.
  fake.InputAt(1500, "q\x1b[<0;5;5M\x1b[<0;5;5m");
  fake.ResizeAt(2000, 80, 24);
  fake.InputAt(2500, "z");
  TerminalHost::Options options = OptionsOn(fake);
  std::string error;
  int status = -1;
  auto host = TerminalHost::Open(options, error, status);
  ASSERT_TRUE(host) << error;
  EXPECT_EQ(status, 0);
  // Growth to 80 x 24 is enough to go on, although the program's screen has 25 rows.
  EXPECT_EQ(fake.now, 2000u) << "it went on as the terminal grew";
  test::VtermScreen vt(70, 20);
  vt.Feed(fake.Output());
  EXPECT_EQ(Words(vt),
            "zentrel-setup needs a terminal of at least 80 columns and 24 rows; this one has 70 x 20. "
            "Make it larger to go on, or press Esc to leave.")
      << vt.Dump();
  EXPECT_EQ(RowText(vt, 3, 1, 10), "Make it la") << "one line of it a row, from the left";
  // While it waited Ctrl-C was a key; then it is a signal again.
  EXPECT_NE(std::find(fake.log.begin(), fake.log.end(), "termios:raw, no signal keys"), fake.log.end());
  EXPECT_EQ(fake.log.back(), "termios:raw");
  EXPECT_NE(fake.current.c_lflag & ISIG, 0u);
  // What was typed and clicked while it waited is gone; what follows counts.
  ASSERT_TRUE(host->WaitInput(kForever, event));
  EXPECT_EQ(event.kind, InputEvent::Kind::kKey);
  EXPECT_EQ(event.key.ch, 'z');
  // The first frame clears the message away.
  fake.writes.clear();
  std::vector<Cell> cells = SizedScreen();
  host->Present(cells.data(), 80, 25, Hidden());
  // The frame must begin with these strings: ASCII and plain attributes are set before the screen
  // is cleared, so that the clearing uses the terminal's own colours.
  EXPECT_EQ(fake.Output().rfind("\x1b(B\x1b[m\x1b[H\x1b[2J", 0), 0u);
}

TEST_F(TerminalHostTest, AtTheStartEscOrCtrlCLeaveTheTooSmallTerminalWithStatusFour) {
  for (const char* key : {"\x1b", "\x03"}) {
    SCOPED_TRACE(key[0] == 3 ? "Ctrl-C" : "Esc");
    FakeTerminal terminal;
    // One column short is too small, even with rows to spare.
    terminal.columns = 79;
    terminal.rows = 30;
    // Other keys do not leave: the wait has to go on past this one to the key at 2000.
    terminal.InputAt(1500, "a");
    terminal.InputAt(2000, key);
    TerminalHost::Options options;
    options.system = &terminal;
    options.in_fd = FakeTerminal::kIn;
    options.out_fd = FakeTerminal::kOut;
    options.term = "xterm-256color";
    std::string error;
    int status = -1;
    EXPECT_EQ(TerminalHost::Open(options, error, status), nullptr);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(error,
              "zentrel-setup needs a terminal of at least 80 columns and 24 rows; this one has 79 x 30.");
    // Ctrl-C leaves at 2000 at once, while a lone Esc may take its waiting time on top, so this is
    // a lower bound.
    EXPECT_GE(terminal.now, 2000u);
    // The settings come back last, after the strings that undo the modes.
    EXPECT_EQ(terminal.log.back(), "termios:cooked") << "the terminal is the shell's again";
    EXPECT_EQ(terminal.current.c_lflag, terminal.original.c_lflag);
    EXPECT_NE(terminal.Output().find("\x1b[?1049l"), std::string::npos);
  }
}

TEST_F(TerminalHostTest, AShrunkTerminalShowsTheMessageInPlaceOfTheScreenUntilItGrows) {
  auto host = Open();
  std::vector<Cell> cells = SizedScreen();
  host->Present(cells.data(), 80, 25, ShownAt(4, 2));
  fake.writes.clear();
  fake.ResizeAt(2000, 60, 20);
  // Typed between the shrink at 2000 and the growth at 3000, so neither the key nor the click may
  // reach the program.
  fake.InputAt(2500, "q\x1b[<0;5;5M\x1b[<0;5;5m");
  fake.ResizeAt(3000, 100, 30);
  fake.InputAt(3500, "z");
  // One call lives through the shrink, the ignored input and the growth, and returns with the key
  // typed at 3500. The message and the repaint are both written from inside it.
  ASSERT_TRUE(host->WaitInput(kForever, event));
  EXPECT_EQ(event.kind, InputEvent::Kind::kKey);
  EXPECT_EQ(event.key.ch, 'z') << "what was typed while the screen was not shown is ignored";
  const std::string out = fake.Output();
  const auto message = out.find("this one has 60 x 20.");
  const auto frame = out.find("HELLO");
  ASSERT_NE(message, std::string::npos) << out;
  ASSERT_NE(frame, std::string::npos);
  EXPECT_LT(message, frame);
  test::VtermScreen small(60, 20);
  // Cuts the output at the clearing that opens the repaint, so the small screen receives the
  // message alone and not the frame drawn for 100 x 30.
  small.Feed(out.substr(0, out.rfind("\x1b[H\x1b[2J", frame)));
  EXPECT_EQ(Words(small),
            "zentrel-setup needs a terminal of at least 80 columns and 24 rows; this one has 60 x 20. "
            "Make it larger to go on; Ctrl-C ends the program without saving.")
      << small.Dump();
  // Frames presented while the terminal is too small wait for it to grow.
  fake.ResizeAt(4000, 60, 20);
  EXPECT_FALSE(host->WaitInput(4100, event));
  fake.writes.clear();
  // Nothing is written now, but the cells and the cursor must be kept: after the growth the wait
  // below shows them without another Present.
  host->Present(cells.data(), 80, 25, ShownAt(4, 2));
  EXPECT_TRUE(fake.writes.empty());
  fake.ResizeAt(5000, 80, 24);
  EXPECT_FALSE(host->WaitInput(5100, event));
  test::VtermScreen vt(80, 24);
  vt.Feed(fake.Output());
  EXPECT_EQ(RowText(vt, 1, 3, 5), "HELLO") << vt.Dump();
  // The cursor was presented on row 2. On 24 rows the view starts there, so it stands on the
  // terminal's row 1.
  EXPECT_EQ(vt.CursorRow(), 1);
  EXPECT_EQ(vt.CursorColumn(), 4);
}

TEST_F(TerminalHostTest, OnceTheConsoleTextIsOnTheShellsScreenAShrinkShowsNothing) {
  auto host = Open();
  std::vector<Cell> cells = SizedScreen();
  host->Present(cells.data(), 80, 25, Hidden());
  // From here on the terminal is back with the shell, so neither the message nor a repaint may be
  // written over its screen.
  EXPECT_EQ(host->WriteConsole("Exit from Setup\n"), 0);
  fake.writes.clear();
  fake.ResizeAt(2000, 60, 20);
  EXPECT_FALSE(host->WaitInput(3000, event));
  EXPECT_TRUE(fake.writes.empty()) << fake.Output();
}

TEST_F(TerminalHostTest, ContinuingAfterAStopSetsTheModesAgainAndRepaints) {
  auto host = Open();
  std::vector<Cell> cells = Screen();
  host->Present(cells.data(), 80, 25, cursor);
  fake.writes.clear();
  fake.current = fake.original;  // the shell had the terminal meanwhile
  // The signal is noted here and acted on in the next wait, which has no deadline to sleep for and
  // still does the work.
  fake.Signal(SIGCONT);
  EXPECT_FALSE(host->WaitInput(0, event));
  const std::string out = fake.Output();
  EXPECT_EQ(fake.current.c_lflag & ECHO, 0u);
  const auto modes = out.find("\x1b[?1049h");
  const auto frame = out.find("HELLO");
  ASSERT_NE(modes, std::string::npos);
  ASSERT_NE(frame, std::string::npos);
  // The modes come first: a frame sent before them would be painted on the shell's screen instead
  // of the alternate one.
  EXPECT_LT(modes, frame);
}

TEST_F(TerminalHostTest, AnEndWhileTheTerminalTakesNoOutputRestoresItAfterABoundedWait) {
  using Flow = FakeTerminal::Flow;
  struct Case {
    const char* what;
    Flow flow;
    std::vector<std::string> steps;  // before the restore string
    uint64_t waited_ms;
  };
  const int bound = TerminalSession::kRestoreWaitMs;
  const Case cases[] = {
      {"taking output", Flow::kFlowing, {}, 0},
      {"no longer reading", Flow::kNotRead, {"discard output"}, static_cast<uint64_t>(bound)},
      {"stopped by flow control", Flow::kStopped, {"discard output", "restart output"},
       static_cast<uint64_t>(bound)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTerminal terminal;
    auto host = OpenOn(terminal);
    std::vector<Cell> cells = Screen();
    host->Present(cells.data(), 80, 25, cursor);
    terminal.log.clear();
    terminal.flow = c.flow;
    const uint64_t start = terminal.now;
    EXPECT_THROW(host->Exit(0), FakeExit);
    EXPECT_EQ(terminal.now - start, c.waited_ms);
    ASSERT_EQ(terminal.log.size(), c.steps.size() + 2);
    for (std::size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(terminal.log[i], c.steps[i]);
    const std::string& restore = terminal.log[c.steps.size()];
    EXPECT_NE(restore.find("\x1b[?1049l"), std::string::npos) << restore;
    EXPECT_NE(restore.find("\x1b[?1000l"), std::string::npos);
    EXPECT_NE(restore.find("\x1b[?25h"), std::string::npos);
    EXPECT_EQ(terminal.log.back(), "termios:cooked");
  }
}

TEST_F(TerminalHostTest, ConsoleTextGoesToTheRestoredTerminalAndExitEndsThere) {
  auto host = Open();
  std::vector<Cell> cells = Screen();
  host->Present(cells.data(), 80, 25, cursor);
  fake.log.clear();
  // This call gives the terminal back before it writes; the host has no way to return to the
  // program's screen afterwards in this test.
  EXPECT_EQ(host->WriteConsole("Exit from Setup\n\n"), 0);
  // What the program shows from then on is not seen.
  host->Present(cells.data(), 80, 25, cursor);
  host->Tone(2000);
  try {
    host->Exit(0);
    FAIL() << "Exit returned";
  } catch (const FakeExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  // The reset strings in reverse order of setting, then the saved settings, then the text.
  ASSERT_EQ(fake.log.size(), 3u);
  const std::string& restore = fake.log[0];
  const auto mouse_off = restore.find("\x1b[?1006l\x1b[?1002l\x1b[?1000l");
  const auto meta_off = restore.find("\x1b[?1036l");
  const auto keypad_off = restore.find("\x1b[?1l");
  const auto alternate_off = restore.find("\x1b[?1049l");
  const auto cursor_on = restore.find("\x1b[?25h");
  ASSERT_NE(mouse_off, std::string::npos);
  ASSERT_NE(alternate_off, std::string::npos);
  ASSERT_NE(cursor_on, std::string::npos);
  // The cursor is switched on first and the alternate screen left last; between them the mouse,
  // meta and keypad modes go in the reverse of their opening order.
  EXPECT_TRUE(cursor_on < mouse_off && mouse_off < meta_off && meta_off < keypad_off &&
              keypad_off < alternate_off);
  EXPECT_EQ(fake.log[1], "termios:cooked");
  EXPECT_EQ(fake.log[2], "write:Exit from Setup\n\n");
  EXPECT_EQ(fake.current.c_lflag, fake.original.c_lflag);
}

// The exit prompt, then the console text and the end, replayed on a terminal with the
// alternate screen and on terminals without one or that ignore it: the line shows once, in
// the terminal's own colours, after the shell's line or on a clean screen, and nothing of
// the program's picture is left.
TEST_F(TerminalHostTest, ExitLeavesTheConsoleTextOnceOnACleanScreen) {
  struct Case {
    const char* term;
    bool ignores_alternate_screen;  // as GNU screen and mosh do
  } cases[] = {{"xterm-256color", false}, {"xterm-256color", true}, {"screen-256color", true},
               {"linux", false}, {"vt100", false}, {"vt220", false}};
  const std::string text = "Exit from Setup\n\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.ignores_alternate_screen ? ", no alternate screen" : ""));
    FakeTerminal terminal;
    TerminalHost::Options options;
    options.system = &terminal;
    options.in_fd = FakeTerminal::kIn;
    options.out_fd = FakeTerminal::kOut;
    options.term = c.term;
    options.utf8 = true;
    std::string error;
    int status = -1;
    auto host = TerminalHost::Open(options, error, status);
    ASSERT_TRUE(host) << error;
    // A shade in each cell makes any part of the picture that survives the exit easy to find.
    std::vector<Cell> cells(80 * 25, Cell{177, 0x0F});
    Put(cells, 30, 10, " Do you want to save changes? ", 0x1F);
    host->Present(cells.data(), 80, 25, cursor);
    // The console cleared, its text on the top row: not seen, the shell has the terminal.
    std::fill(cells.begin(), cells.end(), Cell{' ', 0x07});
    EXPECT_EQ(host->WriteConsole(text), 0);
    Put(cells, 1, 1, "Exit from Setup", 0x07);
    host->Present(cells.data(), 80, 25, cursor);
    EXPECT_THROW(host->Exit(0), FakeExit);
    std::string all = terminal.Output();
    // True when the entry sent the switch and the terminal obeys it. An entry without that string,
    // and a terminal that ignores it, both leave the picture on the normal screen, where the host
    // has to clear it.
    const bool alternate = !c.ignores_alternate_screen && all.find("\x1b[?1049h") != std::string::npos;
    if (c.ignores_alternate_screen) {
      for (const char* mode : {"\x1b[?1049h", "\x1b[?1049l"}) {
        // The mode string is 8 bytes long. Taking it out of the output has the effect of a
        // terminal that does not know it.
        for (auto at = all.find(mode); at != std::string::npos; at = all.find(mode)) all.erase(at, 8);
      }
    }
    // The text is written in cooked mode, where a line end returns the carriage too.
    ASSERT_EQ(all.compare(all.size() - text.size(), text.size(), text), 0);
    // The emulated terminal gets the bytes without a driver in between, so the carriage returns
    // that cooked mode would add are put in here.
    all.replace(all.size() - text.size(), text.size(), "Exit from Setup\r\n\r\n");
    test::VtermScreen vt(80, 25);
    vt.EnableAlternateScreen();
    vt.Feed("shell prompt$ ");
    vt.Feed(all);
    // Leaving an alternate screen brings back the shell's line and its cursor, and the text
    // follows the prompt. Otherwise the screen was cleared and the text starts at the top left.
    const std::string top = alternate ? "shell prompt$ Exit from Setup" : "Exit from Setup";
    // The text is on row 1 and ends with two line ends, which leaves the cursor on row 3 either
    // way.
    EXPECT_EQ(vt.CursorRow(), 3);
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const auto at = static_cast<std::size_t>(column - 1);
        const std::string want = row == 1 && at < top.size() ? top.substr(at, 1) : " ";
        ASSERT_EQ(vt.CellText(column, row), want) << column << "," << row << "\n" << vt.Dump();
        ASSERT_EQ(vt.Foreground(column, row), -1) << column << "," << row;
        ASSERT_EQ(vt.Background(column, row), -1) << column << "," << row;
      }
    }
  }
}

// The bytes with the control characters spelt out, for messages.
std::string Spell(std::string_view bytes) {
  std::string out;
  for (const char b : bytes) {
    if (b == '\x1b') out += "ESC";
    else if (static_cast<unsigned char>(b) < 0x20) out += "^" + std::string(1, static_cast<char>(b + 64));
    else out += b;
  }
  return out;
}

// The byte lengths of the characters that each repeat ("ESC [ n b") in `bytes` repeats:
// the last character written before it.
std::vector<int> RepeatedCharacterLengths(const std::string& bytes) {
  std::vector<int> lengths;
  int last = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      std::size_t j = i + 2;
      while (j < bytes.size() && (bytes[j] < 0x40 || bytes[j] > 0x7e)) ++j;
      if (j < bytes.size() && bytes[j] == 'b') lengths.push_back(last);
      // A sequence ends at its first byte from 0x40 to 0x7e, and j stands on it. If the string
      // stops early, j is past the end and so is i, which ends the loop.
      i = j + 1;
    } else if (b == 0x1b) {
      // Choosing a character set takes three bytes, such as Esc, a bracket and B; other short
      // escapes take two.
      i += bytes.compare(i, 2, "\x1b(") == 0 || bytes.compare(i, 2, "\x1b)") == 0 ? 3 : 2;
    } else if (b < 0x20 || b == 0x7f) {
      ++i;
    } else {
      // The first byte tells the length in UTF-8: the shade begins with 0xe2 and counts 3, a dash
      // counts 1.
      last = b < 0x80 ? 1 : b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
      i += static_cast<std::size_t>(last);
    }
  }
  return lengths;
}

// Through the real host, with the installed entry of each terminal, in and out of tmux and
// GNU screen, with each terminal's answer: a character of more than one byte is repeated
// only where the entry has rep and the terminal answered as xterm, or as Konsole, kitty,
// foot, VTE or alacritty from the version on that was seen to repeat right, outside tmux
// and GNU screen; a one-byte character where it answered so, or as tmux (its own rep),
// outside GNU screen; frames and shading come from the
// line-drawing set in UTF-8 only where xterm or tmux answered, or Konsole, kitty or foot
// by name, VTE by its attributes, alacritty by its attributes and TERM (their real answers
// below). The answer comes while the first frame waits for it; nothing changes without it.
TEST_F(TerminalHostTest, RepeatsAndLineDrawingOnlyWhereTheTerminalsOwnAnswerAllows) {
  const std::string xterm = "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const std::string tmux = "\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c";
  const std::string old_tmux = "\x1b[>84;0;0c\x1b[?1;2c";
  const std::string screen = "\x1b[>83;40900;0c\x1b[?1;2c";
  const std::string mosh = "\x1b[>1;10;0c\x1b[?62c";
  const std::string urxvt = "\x1b[>85;95;0c\x1b[?1;2c";
  const std::string called_41 = "\x1b[>41;379;0c\x1b[?1;2c";  // many terminals call themselves 41
  const std::string xterm_then_screen = "\x1bP>|XTerm(379)\x1b\\\x1b[>83;40900;0c\x1b[?1;2c";
  const std::string konsole = "\x1bP>|Konsole 22.12.3\x1b\\\x1b[>1;115;0c\x1b[?62;1;4c";
  const std::string kitty = "\x1bP>|kitty(0.26.5)\x1b\\\x1b[>1;4000;26c\x1b[?62;c";
  const std::string foot = "\x1bP>|foot(1.13.1)\x1b\\\x1b[>1;011301;0c\x1b[?62;4;22c";
  const std::string vte = "\x1b[>65;7006;1c\x1b[?65;1;9c";
  const std::string alacritty = "\x1b[>0;1700;1c\x1b[?6c";
  const std::string kitty_then_41 = "\x1bP>|kitty(0.26.5)\x1b\\\x1b[>41;379;0c\x1b[?1;2c";
  const std::string older_konsole = "\x1bP>|Konsole 21.12.3\x1b\\\x1b[>1;115;0c\x1b[?62;1;4c";
  const std::string older_vte = "\x1b[>65;6800;1c\x1b[?65;1;9c";
  const std::string vt525 = "\x1b[>65;10;0c\x1b[?65;1;9c";
  const std::string windows_terminal = "\x1b[>0;10;1c\x1b[?61;6;7;22;23;24;28;32;42c";
  const std::string newer_foot = "\x1bP>|foot(1.16.2)\x1b\\\x1b[>1;011602;0c\x1b[?62;4;22c";
  enum Repeated { kNothing, kOneByte, kAny };
  const TerminalEnvironment none{}, in_tmux{.tmux = true}, in_screen{.gnu_screen = true};
  struct Case {
    const char* term;
    TerminalEnvironment environment;
    const std::string* answer;  // null: none
    bool asks;
    Repeated repeated;
    bool line_drawing;
  } cases[] = {
      {"xterm-256color", none, &xterm, true, kAny, true},
      {"xterm-256color", none, nullptr, true, kNothing, false},
      {"xterm-256color", none, &tmux, true, kOneByte, true},
      {"xterm-256color", none, &old_tmux, true, kOneByte, true},
      {"xterm-256color", none, &screen, true, kNothing, false},
      {"xterm-256color", none, &mosh, true, kNothing, false},
      {"xterm-256color", none, &called_41, true, kNothing, false},
      {"xterm-256color", none, &xterm_then_screen, true, kNothing, false},
      {"xterm-256color", none, &konsole, true, kAny, true},
      {"xterm-256color", none, &older_konsole, true, kNothing, true},
      {"konsole-256color", none, &konsole, true, kNothing, true},  // no rep in the entry
      {"xterm-256color", none, &kitty, true, kAny, true},
      {"xterm-256color", none, &foot, true, kAny, true},
      {"xterm-256color", none, &newer_foot, true, kAny, true},
      {"xterm-256color", in_screen, &foot, false, kNothing, false},
      {"xterm-256color", none, &vte, true, kAny, true},
      {"xterm-256color", none, &older_vte, true, kNothing, true},
      {"xterm-256color", none, &vt525, true, kNothing, false},
      {"alacritty", none, &alacritty, true, kAny, true},
      {"alacritty", in_tmux, &alacritty, true, kOneByte, false},
      {"xterm-256color", none, &alacritty, true, kNothing, false},
      {"xterm-256color", none, &windows_terminal, true, kNothing, false},
      {"xterm-256color", none, &kitty_then_41, true, kNothing, false},
      {"xterm-256color", in_tmux, &konsole, true, kOneByte, false},
      {"xterm-256color", in_tmux, &tmux, true, kOneByte, true},
      {"xterm-256color", in_tmux, &xterm, true, kOneByte, false},
      {"xterm-256color", in_screen, &screen, false, kNothing, false},
      {"xterm", none, &xterm, true, kAny, true},
      {"xterm-mono", none, &xterm, true, kNothing, true},
      // tmux's own TERM and screen's have no rep: tmux is asked and repeats with its own.
      {"tmux-256color", none, &tmux, true, kOneByte, true},
      {"tmux-256color", in_tmux, &tmux, true, kOneByte, true},
      {"tmux-256color", in_tmux, nullptr, true, kNothing, false},
      {"tmux-256color", in_tmux, &xterm, true, kNothing, false},
      {"screen-256color", none, &tmux, true, kOneByte, true},
      {"screen-256color", in_tmux, &tmux, true, kOneByte, true},
      {"screen-256color", none, &screen, true, kNothing, false},
      {"screen-256color", in_screen, &screen, false, kNothing, false},
      {"rxvt-unicode-256color", none, &xterm, true, kNothing, true},
      {"rxvt-unicode-256color", none, &urxvt, true, kNothing, true},
      {"xterm-256color", none, &urxvt, true, kNothing, true},
      {"xterm-256color", in_tmux, &urxvt, true, kNothing, false},
      {"linux", none, &xterm, false, kNothing, false},
      {"vt100", none, &xterm, false, kNothing, false},
      {"vt220", none, &xterm, false, kNothing, false},
      {"vt100", in_tmux, &tmux, true, kOneByte, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.environment.tmux ? " TMUX" : "") +
                 (c.environment.gnu_screen ? " STY" : "") + ", answer " + Spell(c.answer ? *c.answer : ""));
    FakeTerminal terminal;
    TerminalHost::Options options = OptionsOn(terminal, c.term);
    options.environment = c.environment;
    options.utf8 = true;
    std::string error;
    int status = -1;
    auto host = TerminalHost::Open(options, error, status);
    ASSERT_TRUE(host) << error;
    const std::string opening = terminal.Output();
    EXPECT_EQ(opening.rfind("\x1b[>0q\x1b[>c\x1b[c", 0) == 0, c.asks) << "the questions go first";
    if (!c.asks) {
      EXPECT_EQ(opening.find("\x1b[c"), std::string::npos);
    }
    if (c.answer && c.asks) terminal.InputAt(terminal.now + 1, *c.answer);
    // Runs of ten of a shade, a line, a dash and a double line on every row.
    const uint8_t kRuns[] = {177, 196, '-', 205};
    std::vector<Cell> cells(80 * 25);
    for (int i = 0; i < 80 * 25; ++i) cells[static_cast<std::size_t>(i)] = Cell{kRuns[i % 80 / 10 % 4], 0x1F};
    terminal.writes.clear();
    host->Present(cells.data(), 80, 25, cursor);
    const std::string frame = terminal.Output();
    const std::vector<int> repeated = RepeatedCharacterLengths(frame);
    const bool multibyte_repeated = std::count_if(repeated.begin(), repeated.end(), [](int n) { return n > 1; }) > 0;
    const bool one_byte_repeated = std::count(repeated.begin(), repeated.end(), 1) > 0;
    EXPECT_EQ(multibyte_repeated, c.repeated == kAny);
    EXPECT_EQ(one_byte_repeated, c.repeated != kNothing);
    const bool line_drawing = frame.find("\x1b(0") != std::string::npos || frame.find('\x0e') != std::string::npos;
    EXPECT_EQ(line_drawing, c.line_drawing);
    EXPECT_EQ(frame.find("\xe2\x94\x80") == std::string::npos, c.line_drawing) << "a line in UTF-8";
    EXPECT_FALSE(host->WaitInput(terminal.now + 100, event)) << "an answer is no key";
    test::VtermScreen vt(80, 25);
    vt.Feed(frame);
    for (int column : {1, 11, 21, 31, 80}) {
      const char* const kShown[] = {"\u2592", "\u2500", "-", "\u2550"};
      ASSERT_EQ(vt.CellText(column, 25), kShown[(column - 1) / 10 % 4]) << column;
    }
  }
}

// Text between frames: where the answer is xterm's or tmux's, capitals and digits go
// without leaving the line-drawing set (both draw them the same there); rxvt-unicode's
// capitals differ in the set, so there the set is left for them. The cells are the same.
TEST_F(TerminalHostTest, TextBetweenFramesStaysInTheLineDrawingSetWhereTheAnswerAllows) {
  const std::string xterm = "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const std::string tmux = "\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c";
  const std::string urxvt = "\x1b[>85;95;0c\x1b[?1;2c";
  const struct {
    const std::string* answer;
    const char* term;
    bool kept;
  } cases[] = {{&xterm, "xterm-256color", true}, {&tmux, "tmux-256color", true}, {&urxvt, "rxvt-unicode-256color", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    FakeTerminal terminal;
    auto host = OpenOn(terminal, c.term);
    terminal.InputAt(terminal.now + 1, *c.answer);
    // A frame row of lines, with "ZENTREL 3/4:" and then "menu" in it.
    std::vector<Cell> cells(80 * 25, Cell{' ', 0x1F});
    for (int x = 0; x < 80; ++x) cells[static_cast<std::size_t>(x)] = Cell{196, 0x1F};
    Put(cells, 3, 1, "ZENTREL 3/4:", 0x1F);
    Put(cells, 20, 1, "menu", 0x1F);
    terminal.writes.clear();
    host->Present(cells.data(), 80, 25, cursor);
    const std::string frame = terminal.Output();
    const std::size_t text = frame.find("ZENTREL 3/4:");
    ASSERT_NE(text, std::string::npos) << Spell(frame);
    // The set is left by "ESC ( B" or, in tmux's own entries, by SI.
    auto leaves_before = [&](std::size_t at) {
      return frame.compare(at - 3, 3, "\x1b(B") == 0 || frame[at - 1] == '\x0f';
    };
    EXPECT_EQ(leaves_before(text), !c.kept) << Spell(frame);
    EXPECT_TRUE(leaves_before(frame.find("menu"))) << "lower case is the set's own";
    test::VtermScreen vt(80, 25);
    vt.Feed(frame);
    EXPECT_EQ(RowText(vt, 1, 1, 25), "\u2500\u2500ZENTREL 3/4:\u2500\u2500\u2500\u2500\u2500menu\u2500\u2500");
  }
}

// On a slow serial line a frame presented while the line still carries the last one waits,
// and only the newest goes once the line is free (30 quick menu moves at 2400 baud would
// otherwise queue 30 frames); on a fast line every frame goes at once.
TEST_F(TerminalHostTest, OnASlowLineOnlyTheNewestFrameGoesOnceTheLineIsFree) {
  for (const speed_t speed : {B2400, B38400}) {
    const bool slow = speed == B2400;
    SCOPED_TRACE(slow ? "2400 baud" : "38400 baud");
    FakeTerminal terminal;
    cfsetospeed(&terminal.current, speed);
    auto host = OpenOn(terminal, "xterm-256color");
    std::vector<Cell> cells(80 * 25, Cell{' ', 0x1F});
    host->Present(cells.data(), 80, 25, cursor);
    const std::string first = terminal.Output();
    terminal.writes.clear();
    Put(cells, 1, 1, "second");
    host->Present(cells.data(), 80, 25, cursor);
    Put(cells, 1, 1, "THIRD!");
    host->Present(cells.data(), 80, 25, cursor);
    const std::string meanwhile = terminal.Output();
    EXPECT_EQ(meanwhile.empty(), slow);
    const uint64_t presented = terminal.now;
    EXPECT_FALSE(host->WaitInput(presented + 10000, event));
    const std::string later = terminal.Output().substr(meanwhile.size());
    EXPECT_EQ((meanwhile + later).find("second") == std::string::npos, slow) << Spell(later);
    test::VtermScreen vt(80, 25);
    vt.Feed(first + terminal.Output());
    EXPECT_EQ(RowText(vt, 1, 1, 6), "THIRD!");
    if (slow) {
      // The newest frame went when the line had carried the first: 10 bits a byte.
      EXPECT_NE(later.find("THIRD!"), std::string::npos);
      EXPECT_GE(terminal.poll_timeouts.size(), 1u);
      for (int timeout : terminal.poll_timeouts) EXPECT_GT(timeout, 0) << "no spinning";
    }
  }
}

// The first frame waits for the answer, sleeping in poll, and no longer than the wait for
// it: a terminal that never answers gets the frame of no answer, one that answers late has
// its answer used from then on. Keys typed meanwhile are kept, in order. Where VTE_VERSION
// (or KITTY_WINDOW_ID) says that VTE (or kitty), which answers late, started the program
// and no multiplexer is between, the wait is longer.
TEST_F(TerminalHostTest, TheFirstFrameWaitsForTheAnswerBrieflyAndKeepsTheKeys) {
  const std::string tmux = "\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c";
  const std::string vte = "\x1b[>65;7006;1c\x1b[?65;1;9c";
  std::vector<Cell> cells(80 * 25, Cell{196, 0x1F});
  const uint64_t wait = TerminalHost::AnswerWaitMs(0, 13);
  const uint64_t late_wait = TerminalHost::AnswerWaitMs(0, 13, true);
  const struct {
    const char* term;
    TerminalEnvironment environment;
    const std::string* answer;
    uint64_t wait;
  } setups[] = {
      {"tmux-256color", {}, &tmux, wait},
      {"xterm-256color", {.late_answerer = true}, &vte, late_wait},
      {"xterm-256color", {}, &vte, wait},
      {"xterm-256color", {.tmux = true, .late_answerer = true}, &tmux, wait},
  };
  ASSERT_GT(late_wait, wait);
  for (const auto& setup : setups) {
    for (const uint64_t answer_after : {uint64_t{1}, setup.wait - 1, setup.wait + 1, uint64_t{60000}}) {
      SCOPED_TRACE(std::string(setup.term) + (setup.environment.late_answerer ? " VTE_VERSION" : "") +
                   (setup.environment.tmux ? " TMUX" : "") + ", answer after " + std::to_string(answer_after));
      FakeTerminal terminal;
      auto host = OpenOn(terminal, setup.term, setup.environment);
      ASSERT_TRUE(host);
      const uint64_t opened = terminal.now;
      terminal.InputAt(opened, "a");
      terminal.InputAt(opened + answer_after, *setup.answer);
      terminal.InputAt(opened + answer_after + 1, "b");
      host->Present(cells.data(), 80, 25, cursor);
      const bool in_time = answer_after < setup.wait;
      EXPECT_EQ(terminal.now, opened + (in_time ? answer_after : setup.wait));
      for (int timeout : terminal.poll_timeouts) EXPECT_GT(timeout, 0) << "no spinning";
      EXPECT_EQ(RepeatedCharacterLengths(terminal.Output()).empty(), !in_time);
      ASSERT_TRUE(host->WaitInput(kForever, event));
      EXPECT_EQ(event.key.ch, 'a');
      ASSERT_TRUE(host->WaitInput(kForever, event));
      EXPECT_EQ(event.key.ch, 'b');
      terminal.writes.clear();
      cells[0] = Cell{'x', 0x1F};
      host->Present(cells.data(), 80, 25, cursor);
      cells[0] = Cell{196, 0x1F};
      // A late answer of line drawing sends every cell again, in one-byte glyphs.
      EXPECT_EQ(terminal.Output().size() > 100, !in_time);
    }
  }
  // The wait grows with the time the questions and answers take on a slow line.
  EXPECT_EQ(TerminalHost::AnswerWaitMs(38400, 13), wait);
  EXPECT_EQ(TerminalHost::AnswerWaitMs(2400, 13), wait + 471);
  EXPECT_EQ(TerminalHost::AnswerWaitMs(9600, 13), wait + 118);
}

// The first frame is made while the answer is on its way, for the answer TERM and the
// environment lead to expect; the terminal receives the same bytes, in the same order (the
// cursor shape question first), as when the frame is made once the answer is in (here: a key
// typed before the answer keeps it from being made early), whether the answer is the one
// expected, another, none, late, or comes after a resize.
TEST_F(TerminalHostTest, TheFirstFrameMadeDuringTheWaitIsTheOneTheAnswerGives) {
  const std::string xterm = "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c";
  const std::string tmux = "\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c\x1b[?1;2c";
  const std::string screen = "\x1b[>83;40900;0c\x1b[?1;2c";
  const std::string urxvt = "\x1b[>85;95;0c\x1b[?1;2c";
  const uint64_t wait = TerminalHost::AnswerWaitMs(0, 13);
  const struct {
    const char* term;
    TerminalEnvironment environment;
    const std::string* answer;  // null: none
    uint64_t after;
    bool resized;
    bool line_drawing;  // what the frame shows the answer gave
  } cases[] = {
      {"xterm-256color", {}, &xterm, 1, false, true},
      {"xterm-256color", {}, &tmux, 1, false, true},
      {"xterm-256color", {}, &screen, 1, false, false},
      {"xterm-256color", {}, &urxvt, 1, false, true},
      {"xterm-256color", {}, nullptr, 0, false, false},
      {"xterm-256color", {}, &xterm, wait + 1, false, false},
      {"xterm-256color", {}, &xterm, 2, true, true},
      {"tmux-256color", {.tmux = true}, &tmux, 1, false, true},
      {"xterm-256color", {.tmux = true}, &xterm, 1, false, false},
      {"rxvt-unicode-256color", {}, &urxvt, 1, false, true},
  };
  std::vector<Cell> cells(80 * 25, Cell{177, 0x17});
  for (int x = 0; x < 80; ++x) cells[static_cast<std::size_t>(x)] = Cell{196, 0x1F};
  Put(cells, 3, 1, "ZENTREL 3/4:", 0x1F);
  Put(cells, 3, 5, "Modem   ", 0x70);
  for (const auto& c : cases) {
    std::string frames[2];
    for (const bool key_first : {false, true}) {
      SCOPED_TRACE(std::string(c.term) + (c.environment.tmux ? " TMUX" : "") + ", answer " +
                   Spell(c.answer ? *c.answer : "") + " after " + std::to_string(c.after) +
                   (c.resized ? ", resized" : "") + (key_first ? ", a key first" : ""));
      FakeTerminal terminal;
      auto host = OpenOn(terminal, c.term, c.environment);
      ASSERT_TRUE(host);
      const uint64_t opened = terminal.now;
      if (key_first) terminal.InputAt(opened, "a");
      if (c.resized) terminal.ResizeAt(opened + 1, 100, 30);
      if (c.answer) terminal.InputAt(opened + c.after, *c.answer);
      host->Present(cells.data(), 80, 25, cursor);
      frames[key_first] = terminal.Output();
      test::VtermScreen vt(c.resized ? 100 : 80, c.resized ? 30 : 25);
      vt.Feed(frames[key_first]);
      const int left = c.resized ? 10 : 0, top = c.resized ? 2 : 0;
      EXPECT_EQ(RowText(vt, top + 1, left + 1, 16), "\u2500\u2500ZENTREL 3/4:\u2500\u2500") << vt.Dump();
      EXPECT_EQ(RowText(vt, top + 5, left + 1, 10), "\u2592\u2592Modem   ") << vt.Dump();
      EXPECT_EQ(frames[key_first].find("\xe2\x94\x80") == std::string::npos, c.line_drawing);
    }
    EXPECT_EQ(Spell(frames[0]), Spell(frames[1]));
  }
}

// GNU screen set up to call itself xterm-256color, without STY (sudo, ssh out of it): its
// answer turns the mouse off at once (screen would hold a lone Esc while it reports), and
// the frame, drawn with erases that screen fills in the default colour, is drawn again
// without them; the end undoes only what is still on.
TEST_F(TerminalHostTest, GnuScreensAnswerTakesTheMouseAndTheErasesAwayAtOnce) {
  auto host = Open();
  std::vector<Cell> cells(80 * 25, Cell{' ', 0x1F});
  Put(cells, 3, 2, "Zentrel", 0x1E);
  test::VtermScreen vt(80, 25);
  host->Present(cells.data(), 80, 25, cursor);
  const std::string first = fake.Output();
  vt.Feed(first);
  EXPECT_NE(first.find("\x1b[J"), std::string::npos) << "blue blanks erased, as the entry has bce";
  fake.writes.clear();
  fake.InputAt(fake.now, "\x1b[>83;40900;0c");
  EXPECT_FALSE(host->WaitInput(fake.now + 100, event)) << "an answer is no key";
  const std::string after = fake.Output();
  EXPECT_EQ(after.find("\x1b[?1006l\x1b[?1002l\x1b[?1000l"), 0u) << "the mouse off first";
  for (const char* erase : {"\x1b[K", "\x1b[J", "X"})
    EXPECT_EQ(after.find(erase), std::string::npos) << "no erase in the repaint: " << erase;
  vt.Feed(after);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(vt.Background(column, row), 19) << column << "," << row;  // the VGA's blue
  EXPECT_EQ(RowText(vt, 2, 3, 7), "Zentrel");
  fake.writes.clear();
  host->Present(cells.data(), 80, 25, cursor);
  EXPECT_EQ(fake.Output(), "") << "nothing changed since the repaint";
  try {
    host->Exit(0);
  } catch (const FakeExit&) {
  }
  EXPECT_EQ(fake.Output().find("\x1b[?1000l"), std::string::npos) << "the mouse is off already";
  EXPECT_NE(fake.Output().find("\x1b[?1049l"), std::string::npos);
}

// What the end gives back: where the terminal saves its private modes (xterm), each mode
// the program set is restored to the value found, after the resets; the cursor shape is the
// one the terminal reported, or else the terminal's own default, never the entry's Se.
TEST_F(TerminalHostTest, TheEndGivesBackTheModesAndTheCursorShapeAsFound) {
  const std::string kXterm = "\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c\x1b[?64;1;2c";
  struct Case {
    const char* term;
    TerminalEnvironment environment;
    std::string answer;  // the terminal's answers: who it is, its cursor shape
    bool saves;          // XTSAVE and XTRESTORE of the private modes
    bool asks_shape;     // once it has answered as xterm
    std::string shape;  // the shape string at the end
    bool shown_first = false;  // a frame with the cursor shown went out before the answer
  } cases[] = {
      {"xterm-256color", {}, kXterm, true, true, "\x1b[0 q"},
      {"xterm-256color", {}, kXterm + "\x1bP1$r2 q\x1b\\", true, true, "\x1b[2 q"},
      {"xterm-256color", {}, kXterm + "\x1bP1$r5 q\x1b\\", true, true, "\x1b[5 q"},
      {"xterm-256color", {}, kXterm + "\x1bP1$r0m\x1b\\", true, true, "\x1b[0 q"},  // not the shape
      // A late answer, after the program showed a shape of its own: asking now would give
      // back the program's shape, so the terminal's default it is.
      {"xterm-256color", {}, kXterm + "\x1bP1$r2 q\x1b\\", true, false, "\x1b[0 q", true},
      // GNU screen calling itself xterm: not asked for the shape.
      {"xterm-256color", {}, "\x1b[>83;40900;0c\x1b[?1;2c", true, false, "\x1b[0 q"},
      {"xterm-256color", {true, false}, "", false, false, "\x1b[0 q"},  // tmux
      {"rxvt-unicode-256color", {}, "", false, false, "\x1b[2 q"},    // 0 would blink
      // GNU screen's answer under rxvt's TERM, where the keypad was switched at the start.
      {"rxvt-unicode-256color", {}, "\x1b[>83;40900;0c\x1b[?1;2c", false, false, "\x1b[2 q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.term) + (c.environment.tmux ? " TMUX " : " ") + Escaped(c.answer));
    FakeTerminal terminal;
    TerminalHost::Options options = OptionsOn(terminal, c.term);
    options.environment = c.environment;
    std::string error;
    int status = -1;
    auto host = TerminalHost::Open(options, error, status);
    ASSERT_TRUE(host) << error;
    const std::string start = terminal.Output();
    EXPECT_EQ(start.find("\x1b[?1;1036;1000;1002;1006s") != std::string::npos, c.saves) << Escaped(start);
    if (c.saves) {
      EXPECT_LT(start.find("\x1b[?1;1036;1000;1002;1006s"), start.find("\x1b[?1049h")) << "saved first";
    }
    EXPECT_EQ(start.find("\x1bP$q q\x1b\\"), std::string::npos) << "not before the answer";
    if (c.shown_first) {
      std::vector<Cell> cells = SizedScreen();
      host->Present(cells.data(), 80, 25, ShownAt(3, 2));
    }
    terminal.writes.clear();
    if (!c.answer.empty()) terminal.InputAt(terminal.now, c.answer);
    EXPECT_FALSE(host->WaitInput(terminal.now + 100, event));
    EXPECT_EQ(terminal.Output().find("\x1bP$q q\x1b\\") != std::string::npos, c.asks_shape);
    terminal.writes.clear();
    try {
      host->Exit(0);
    } catch (const FakeExit&) {
    }
    const std::string end = terminal.Output();
    // Whatever the answer said, what the start switched is switched back.
    for (const auto& [set, reset] : {std::pair{"\x1b=", "\x1b>"}, std::pair{"\x1b[?1036h", "\x1b[?1036l"}}) {
      if (start.find(set) != std::string::npos) {
        EXPECT_NE(end.find(reset), std::string::npos) << Escaped(reset) << " at the end: " << Escaped(end);
      }
    }
    const std::string restore = "\x1b[?1;1036;1000;1002;1006r";
    // GNU screen's answer makes its own rules the ones that hold: nothing to restore there.
    const bool restores = c.saves && c.answer.find("83;") == std::string::npos;
    if (restores) {
      ASSERT_GE(end.size(), restore.size());
      EXPECT_EQ(end.substr(end.size() - restore.size()), restore) << "restored last: " << Escaped(end);
    } else {
      EXPECT_EQ(end.find("\x1b[?1;"), std::string::npos) << Escaped(end);
    }
    EXPECT_NE(end.find(c.shape), std::string::npos) << Escaped(end);
    for (const char* other : {"\x1b[0 q", "\x1b[1 q", "\x1b[2 q", "\x1b[5 q"}) {
      if (other != c.shape) {
        EXPECT_EQ(end.find(other), std::string::npos) << Escaped(end);
      }
    }
  }
}

TEST_F(TerminalHostTest, AFailedConsoleWriteAnswersItsErrorNumber) {
  auto host = Open();
  fake.write_error = EIO;
  // The error number itself comes back, so the caller can report it.
  EXPECT_EQ(host->WriteConsole("Exit from Setup\n\n"), EIO);
  // A failed write must not make the host give up on the console: the next text, such as the
  // report of that very error, still goes out.
  fake.write_error = 0;
  fake.interrupt_next_write = true;  // an interrupted write is tried again
  EXPECT_EQ(host->WriteConsole("Runtime error 5 at writing to the console.\n"), 0);
  EXPECT_EQ(fake.writes.back(), "Runtime error 5 at writing to the console.\n");
}

TEST_F(TerminalHostTest, AFatalLineKeepsItsStatusAndCodePage437Glyphs) {
  auto host = Open();
  // The text is in code page 437 and the host was opened for UTF-8, so 0x82 goes out as c3 a9 and
  // 0xe9 as ce 98.
  host->WriteConsole("Runtime error 2 at Reset \x82t\xe9.\n");
  try {
    host->Exit(2);
  } catch (const FakeExit& e) {
    EXPECT_EQ(e.status, 2);
  }
  EXPECT_EQ(fake.writes.back(), "Runtime error 2 at Reset \xc3\xa9t\xce\x98.\n");
}

TEST_F(TerminalHostTest, ALostTerminalEndsTheProgramWithTheTerminalRestored) {
  auto host = Open();
  fake.hung_up = true;
  try {
    // A terminal that has gone away will send no more input, so a wait without a deadline must end
    // the program or it would not return.
    host->WaitInput(kForever, event);
    FAIL() << "WaitInput returned";
  } catch (const FakeExit& e) {
    // A status of 128 plus the signal number is how a shell reports death by a signal; SIGHUP is
    // 1, so this is 129.
    EXPECT_EQ(e.status, 128 + SIGHUP);
  }
  EXPECT_NE(fake.current.c_lflag & ECHO, 0u);
}

TEST_F(TerminalHostTest, AToneRingsTheBellOnceAndSilenceSendsNothing) {
  auto host = Open();
  host->Tone(2000);
  host->Tone(0);
  // A terminal has just the one bell, so the pitch is lost, and 0, the end of a tone, must not
  // ring it again.
  EXPECT_EQ(fake.Output(), "\a");
}

}  // namespace
}  // namespace zentrel
