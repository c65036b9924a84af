/*
 * Checks where a screen of 80 by 25 lies on a terminal of another size, which rows a terminal of
 * 24 rows shows, and how mouse reports are carried back to screen cells. A ScreenPlacement
 * remembers its size, the chosen view and the pressed buttons. Several tables are therefore run as
 * one sequence on a single object, and their steps depend on the ones before. The size is set
 * first, then Follow picks the view, and the mapping calls use both.
 */
#include "platform/terminal/screen_placement.h"

#include <gtest/gtest.h>

#include <ostream>

namespace zentrel {

// Stands outside the unnamed namespace, next to the type, so that googletest finds it by
// argument-dependent lookup when it prints a failed comparison.
std::ostream& operator<<(std::ostream& os, const MouseReport& m) {
  return os << "{buttons " << int{m.buttons} << ", (" << m.column << ", " << m.row << ")}";
}

namespace {

CursorState Cursor(int column, int row, bool shown = true) {
  CursorState c;
  c.column = column;
  c.row = row;
  // Sets the hiding bit and leaves the rest of the default start line as it is.
  if (!shown) c.start |= 0x20;
  return c;
}

// Placed on row 1 on purpose: a hidden cursor there must not bring the top row into view.
const CursorState kHidden = Cursor(1, 1, false);

// A window of nine rows while it is being moved. Only y1 varies, as the steps are about its top
// edge.
WindowMove Moving(int y1) { return WindowMove{true, 20, y1, 50, y1 + 8}; }

ScreenPlacement On(int columns, int rows) {
  ScreenPlacement p;
  p.SetTerminalSize(columns, rows);
  return p;
}

TEST(ScreenPlacement, TheScreenIsCentredOnLargerTerminalsAndShownInPartOnTwentyFourRows) {
  struct Case {
    int columns, rows;
    bool fits;
    int left, top, first_row, shown_rows;
    bool margin;
  };
  // Half of the spare space goes left and above, rounded down: 132 columns leave 52, so 26, and 43
  // rows leave 18, so 9. On 24 rows nothing is spare and the view starts at row 2. One spare
  // column or row is already a margin, though the offset stays 0.
  const Case cases[] = {
      {80, 25, true, 0, 0, 1, 25, false},
      {80, 24, true, 0, 0, 2, 24, false},
      {100, 30, true, 10, 2, 1, 25, true},
      {132, 43, true, 26, 9, 1, 25, true},
      {200, 60, true, 60, 17, 1, 25, true},
      {81, 26, true, 0, 0, 1, 25, true},   // the odd cell goes right and below
      {100, 24, true, 10, 0, 2, 24, true},  // centred across, 24 rows down
      {79, 25, false, 0, 0, 2, 24, false},
      {80, 23, false, 0, 0, 2, 24, false},
      {0, 0, false, 0, 0, 2, 24, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
    const ScreenPlacement p = On(c.columns, c.rows);
    EXPECT_EQ(p.Fits(), c.fits);
    EXPECT_EQ(p.HasMargin(), c.margin);
    // The remaining values of a terminal that is too small are not checked.
    if (!c.fits) continue;
    EXPECT_EQ(p.Left(), c.left);
    EXPECT_EQ(p.Top(), c.top);
    EXPECT_EQ(p.FirstRow(), c.first_row);
    EXPECT_EQ(p.ShownRows(), c.shown_rows);
  }
}

TEST(ScreenPlacement, TerminalCellsMapToTheScreenCellShownThere) {
  struct Case {
    const char* what;
    int columns, rows;
    bool top_view;  // on 24 rows: rows 1-24 shown
    int terminal_column, terminal_row;
    bool on_screen;
    int column, row;
  };
  // The offsets are taken off and the first shown row is added: on 200 x 60, (100,30) becomes
  // (40,13), and in the bottom view of 24 rows terminal row 1 is screen row 2.
  const Case cases[] = {
      {"80 x 25 corner", 80, 25, false, 1, 1, true, 1, 1},
      {"80 x 25 far corner", 80, 25, false, 80, 25, true, 80, 25},
      {"centred top-left", 100, 30, false, 11, 3, true, 1, 1},
      {"centred far corner", 100, 30, false, 90, 27, true, 80, 25},
      {"left margin", 100, 30, false, 10, 10, false, 0, 0},
      {"right margin", 100, 30, false, 91, 10, false, 0, 0},
      {"top margin", 100, 30, false, 50, 2, false, 0, 0},
      {"bottom margin", 100, 30, false, 50, 28, false, 0, 0},
      {"200 x 60", 200, 60, false, 100, 30, true, 40, 13},
      {"24 rows, bottom view, top row", 80, 24, false, 5, 1, true, 5, 2},
      {"24 rows, bottom view, key help", 80, 24, false, 5, 24, true, 5, 25},
      {"24 rows, top view, top row", 80, 24, true, 5, 1, true, 5, 1},
      {"24 rows, top view, bottom row", 80, 24, true, 5, 24, true, 5, 24},
      {"too small", 70, 20, false, 5, 5, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenPlacement p = On(c.columns, c.rows);
    // A visible cursor on row 1 switches to the top view. Without this call the placement starts
    // in the bottom view.
    if (c.top_view) p.Follow(Cursor(5, 1), WindowMove{});
    int column = 0, row = 0;
    EXPECT_EQ(p.ToScreen(c.terminal_column, c.terminal_row, column, row), c.on_screen);
    if (!c.on_screen) continue;
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(row, c.row);
  }
}

TEST(ScreenPlacement, TwentyFourRowsShowTheTopRowOnlyForTheCursorOrAWindowMovedUpThere) {
  struct Step {
    const char* what;
    CursorState cursor;
    WindowMove move;
    int first_row;
    bool changed;
  };
  // One sequence on one object: changed tells whether the first row differs from the step before.
  // A moving window counts once it touches row 2, the top of the bottom view, so that it can go on
  // to row 1. In the last step the window is still on row 1, but its move has ended and it no
  // longer counts.
  const Step steps[] = {
      {"hidden cursor", kHidden, {}, 2, false},
      {"cursor on row 2", Cursor(10, 2), {}, 2, false},
      {"cursor on row 1", Cursor(10, 1), {}, 1, true},
      {"the same frame again", Cursor(10, 1), {}, 1, false},
      {"hidden cursor on row 1", Cursor(10, 1, false), {}, 2, true},
      {"window moved to row 3", kHidden, Moving(3), 2, false},
      {"window at the top of the view", kHidden, Moving(2), 1, true},
      {"window on row 1", kHidden, Moving(1), 1, false},
      {"window back on row 3", kHidden, Moving(3), 2, true},
      {"window up again", kHidden, Moving(1), 1, true},
      {"the move ended", kHidden, WindowMove{false, 20, 1, 50, 9}, 2, true},
  };
  ScreenPlacement p = On(80, 24);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(p.Follow(s.cursor, s.move), s.changed);
    EXPECT_EQ(p.FirstRow(), s.first_row);
  }
}

TEST(ScreenPlacement, TheViewIsChosenOnTallTerminalsTooAndAppliesWhenOneShrinks) {
  ScreenPlacement p = On(80, 25);
  // The cursor is noted although all rows are visible, and this decides the view once the terminal
  // shrinks below.
  EXPECT_FALSE(p.Follow(Cursor(3, 1), WindowMove{})) << "all rows are shown: nothing changes";
  EXPECT_EQ(p.FirstRow(), 1);
  EXPECT_TRUE(p.SetTerminalSize(80, 24));
  EXPECT_EQ(p.FirstRow(), 1) << "the cursor is on row 1";
  EXPECT_TRUE(p.Follow(kHidden, WindowMove{}));
  EXPECT_EQ(p.FirstRow(), 2);
  EXPECT_FALSE(p.SetTerminalSize(80, 24)) << "the same size again moves nothing";
  // The rows stay the same, but the screen moves from column offset 0 to 10, which counts as a
  // change.
  EXPECT_TRUE(p.SetTerminalSize(100, 24));
  EXPECT_TRUE(p.SetTerminalSize(60, 24));
  EXPECT_FALSE(p.Fits());
}

TEST(ScreenPlacement, MouseReportsLandOnTheScreenCellAndPressesInTheMarginAreNone) {
  struct Step {
    const char* what;
    MouseReport terminal;
    bool reported;
    MouseReport screen;
  };
  // 100 x 30: the screen is at columns 11-90, rows 3-27.
  const Step steps[] = {
      {"press on the screen", {kLeftButton, 11, 3}, true, {kLeftButton, 1, 1}},
      {"dragged into the left margin", {kLeftButton, 5, 10}, true, {kLeftButton, 1, 8}},
      {"dragged past the bottom-right", {kLeftButton, 99, 30}, true, {kLeftButton, 80, 25}},
      {"let go in the margin", {0, 99, 30}, true, {0, 80, 25}},
      {"press in the margin", {kLeftButton, 5, 5}, false, {}},
      {"dragged onto the screen", {kLeftButton, 20, 5}, true, {0, 10, 3}},
      {"let go on the screen", {0, 20, 5}, true, {0, 10, 3}},
      {"right press in the margin", {kRightButton, 95, 5}, false, {}},
      {"let go there", {0, 95, 5}, false, {}},
      {"right press on the screen", {kRightButton, 90, 27}, true, {kRightButton, 80, 25}},
      {"left pressed too, in the margin", {kRightButton | kLeftButton, 95, 27}, true,
       {kRightButton, 80, 25}},
      {"both let go", {0, 95, 27}, true, {0, 80, 25}},
  };
  // The buttons pressed on the screen carry over between steps. A drag that began there is held to
  // the edge: column 5 would be -5 and becomes 1. A press in the margin stays unreported, and
  // dragging it onto the screen reports the position with no button. With the right button held, a
  // left press in the margin adds nothing to the report.
  ScreenPlacement p = On(100, 30);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    MouseReport screen;
    EXPECT_EQ(p.MapMouse(s.terminal, screen), s.reported);
    // Without a report the output is not looked at.
    if (s.reported) {
      EXPECT_EQ(screen, s.screen);
    }
  }
}

TEST(ScreenPlacement, MouseRowsFollowTheViewOfTwentyFourRows) {
  ScreenPlacement p = On(80, 24);
  MouseReport screen;
  ASSERT_TRUE(p.MapMouse({kLeftButton, 30, 1}, screen));
  EXPECT_EQ(screen, (MouseReport{kLeftButton, 30, 2}));
  // The window's move brings row 1 into view while the button is down, so the same terminal
  // position now means another screen row.
  p.Follow(kHidden, Moving(2));
  ASSERT_TRUE(p.MapMouse({kLeftButton, 30, 1}, screen));
  EXPECT_EQ(screen, (MouseReport{kLeftButton, 30, 1})) << "the same terminal row, row 1 now";
  // The change of view must not lose the button that is still held.
  EXPECT_EQ(p.ScreenButtons(), kLeftButton);
}

}  // namespace
}  // namespace zentrel
