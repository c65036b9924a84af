/*
 * Checks what the writer puts into the visible screen: where text lands, how it is cut or wrapped,
 * how rectangles are painted and how the clip window shifts coordinates and the cursor. A Started
 * supplies a fresh machine for each test or table row; most checks then read single cells through
 * s.m or compare All() from before and after. ChangedSince lists the differing cells in buffer
 * order, so the expected lists made with Span and operator+ must be in that order too. The last
 * tests cover the attribute helpers and the error exit.
 */
#include "screen/screen_writer.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <utility>
#include <vector>

#include "input/mouse_device.h"
#include "screen/screen_error.h"
#include "screen/screen_fixture.h"

namespace zentrel {
namespace {

using Cells = std::vector<std::pair<int, int>>;  // (column, row) of changed cells
using test::Started;

// Both ends are included, and `from` greater than `to` gives an empty list.
Cells Span(int from, int to, int row) {
  Cells c;
  for (int x = from; x <= to; ++x) c.emplace_back(x, row);
  return c;
}

// Appends without sorting, so the operands have to be given from the upper row to the lower one to
// match ChangedSince.
Cells operator+(Cells a, const Cells& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(CreateScreen, VisibleScreenIsTheDisplayBuffer) {
  // Two screen heights show that Depth and the lower edge follow the machine instead of a fixed
  // 25.
  for (int rows : {25, 50}) {
    Started s(rows);
    EXPECT_EQ(Screen().Buffer(), Display().VideoBuffer());
    EXPECT_EQ(Screen().Width(), 80);
    EXPECT_EQ(Screen().Depth(), rows);
    EXPECT_TRUE(Screen().Visible());
    EXPECT_FALSE(Screen().ClipActive());
    EXPECT_EQ(Screen().HotKeyMarker(), '~');
    int x1, y1, x2, y2;
    // GetClip reports the whole screen while no clip is active, so callers get usable corners
    // either way.
    Screen().GetClip(x1, y1, x2, y2);
    EXPECT_EQ(x1, 1);
    EXPECT_EQ(y1, 1);
    EXPECT_EQ(x2, 80);
    EXPECT_EQ(y2, rows);
  }
}

TEST(WriteAt, WritesCharactersAndAttribute) {
  Started s;
  Screen().WriteAt(35, 7, 79, " Time Slots ");
  EXPECT_EQ(s.m.Text(7, 35, 46), " Time Slots ");
  EXPECT_EQ(s.m.AttrAt(35, 7), 79);
  EXPECT_EQ(s.m.AttrAt(46, 7), 79);
  // The 12 characters fill columns 35 to 46; column 47 still has the start-up attribute 7.
  EXPECT_EQ(s.m.AttrAt(47, 7), 7);
}

TEST(WriteAt, AttributeZeroKeepsTheColours) {
  Started s;
  // Fills with 79 first, which differs from both 0 and the start-up 7, so storing the 0 or falling
  // back to the default would show.
  Screen().FillRect(1, 1, 80, 2, 79, ' ');
  Screen().WriteAt(3, 1, 0, "abc");
  Screen().WritePlain(3, 2, "xyz");
  EXPECT_EQ(s.m.Text(1, 3, 5), "abc");
  EXPECT_EQ(s.m.Text(2, 3, 5), "xyz");
  for (int x = 3; x <= 5; ++x) {
    EXPECT_EQ(s.m.AttrAt(x, 1), 79);
    EXPECT_EQ(s.m.AttrAt(x, 2), 79);
  }
}

// Where a write lands, with and without a clip window, for every kind of position.
struct PlacementCase {
  const char* name;
  bool clip;  // the clip (11, 5)-(50, 10)
  int x, y;
  int length;
  // In buffer order; empty when nothing of the text may appear.
  Cells expected;
};

void PrintTo(const PlacementCase& c, std::ostream* os) {
  *os << c.name << ": " << c.length << " cells at " << c.x << "," << c.y
      << (c.clip ? " in the clip (11, 5)-(50, 10)" : "");
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, WritesExactlyTheseCells) {
  const PlacementCase& c = GetParam();
  Started s;
  if (c.clip) Screen().SetClip(11, 5, 50, 10);
  const auto before = s.All();
  // The attribute 0x1E differs from the start-up 7, so a cell counts as changed whatever character
  // it held before.
  Screen().WriteAt(c.x, c.y, 0x1E, std::string(static_cast<std::size_t>(c.length), 'A'));
  EXPECT_EQ(s.ChangedSince(before), c.expected);
}

// With the clip, (35, 1) becomes column 11 + 35 - 1 = 45 of row 5, and 10 characters are cut at
// column 50. Without it, text wraps: 5 characters from (79, 3) fill columns 79 and 80 and then 1
// to 3 of row 4. Characters left of column 1 are dropped, so 10 from column -5 leave 1 to 4. The
// clip's left edge does not cut: column 0 in the clip is screen column 10 and is written.
INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(
        PlacementCase{"ClipCutsAtTheRightColumn", true, 35, 1, 10, Span(45, 50, 5)},
        PlacementCase{"ClipDropsRowsBelowIt", true, 1, 7, 10, {}},
        PlacementCase{"ClipRightOfItsRightColumn", true, 41, 2, 5, {}},
        PlacementCase{"ClipLastCell", true, 40, 6, 255, Span(50, 50, 10)},
        PlacementCase{"NoClipWrapsToTheNextRow", false, 79, 3, 5, Span(79, 80, 3) + Span(1, 3, 4)},
        PlacementCase{"NoClipStopsAtTheLastCell", false, 80, 25, 255, Span(80, 80, 25)},
        PlacementCase{"NoClipLongTextFromRow24", false, 1, 24, 255, Span(1, 80, 24) + Span(1, 80, 25)},
        PlacementCase{"RowBelowTheScreen", false, 1, 26, 10, {}},
        PlacementCase{"RowZero", false, 5, 0, 10, {}},
        PlacementCase{"NegativeRow", false, 5, -3, 10, {}},
        PlacementCase{"ColumnZeroDropsTheFirstCharacter", false, 0, 2, 3, Span(1, 2, 2)},
        PlacementCase{"NegativeColumn", false, -5, 2, 10, Span(1, 4, 2)},
        PlacementCase{"ColumnRightOfTheScreen", false, 81, 2, 10, {}},
        PlacementCase{"HugeCoordinates", false, 2000000000, 2000000000, 255, {}},
        PlacementCase{"HugeNegativeCoordinates", false, -2000000000, -2000000000, 255, {}},
        PlacementCase{"HugeNegativeColumnInClip", true, -2000000000, 1, 255, {}},
        PlacementCase{"HugeRowInClip", true, 1, 2000000000, 255, {}},
        PlacementCase{"ColumnZeroInClipStaysOnTheScreen", true, 0, 1, 3, Span(10, 12, 5)}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

TEST(WriteAt, TextsAreCutTo255Characters) {
  Started s;
  const auto before = s.All();
  Screen().WriteAt(1, 1, 0x1E, std::string(400, 'B'));
  // 255 characters are three full rows of 80 and 15 cells of the fourth.
  EXPECT_EQ(s.ChangedSince(before), Span(1, 80, 1) + Span(1, 80, 2) + Span(1, 80, 3) + Span(1, 15, 4));
}

TEST(WriteAt, PointerOverTheTextIsShownAgainAfterwards) {
  Started s;
  Mouse().ShowPointer();
  int column = 0, row = 0;
  Mouse().GetPosition(column, row);
  // Ends exactly at the pointer's column, so the 'c' goes into the cell under the pointer.
  Screen().WriteAt(column - 2, row, 0x1F, "abc");
  Screen().PaintRect(1, 1, 80, 25, 0x17);
  // The mouse module's own flag and the platform's state are checked separately, because a hide
  // without its matching show could leave the two apart.
  EXPECT_TRUE(Mouse().PointerVisible());
  EXPECT_TRUE(s.m.platform.MousePointerShown());
  EXPECT_EQ(s.m.Text(row, column - 2, column), "abc");
}

struct HotKeyCase {
  const char* name;
  std::string text;
  std::string shown;
  std::string attrs;  // 'h' hot, 'n' normal, per cell from column 10
};

void PrintTo(const HotKeyCase& c, std::ostream* os) { *os << c.name << ": \"" << c.text << "\""; }

class HotKey : public ::testing::TestWithParam<HotKeyCase> {};

// A marker switches between the hot and the normal attribute and takes up no cell itself, so the
// following letters move left.
TEST_P(HotKey, ShowsTheMarkedLettersInTheHotAttribute) {
  const HotKeyCase& c = GetParam();
  Started s;
  Screen().WriteHotKey(10, 2, 0x4E, 0x4F, c.text);
  EXPECT_EQ(s.m.Text(2, 10, 9 + static_cast<int>(c.shown.size())), c.shown);
  for (std::size_t i = 0; i < c.attrs.size(); ++i)
    EXPECT_EQ(s.m.AttrAt(10 + static_cast<int>(i), 2), c.attrs[i] == 'h' ? 0x4E : 0x4F) << "cell " << i;
  // The cell after the text keeps the start-up attribute, so the removed markers leave no extra
  // cells behind.
  EXPECT_EQ(s.m.AttrAt(10 + static_cast<int>(c.shown.size()), 2), 7);
}

// Two adjacent markers switch on and off again, so "ab~~cd" is normal throughout. A marker without
// a partner stays in force to the end: the 'b' of "a~b" is hot, and so are the last two letters of
// "~a~b~cd".
INSTANTIATE_TEST_SUITE_P(
    Cases, HotKey,
    ::testing::Values(HotKeyCase{"MenuEntry", " ~E~rrorlevels ", " Errorlevels ", "nhnnnnnnnnnnn"},
                      HotKeyCase{"NoMarker", "Plain", "Plain", "nnnnn"},
                      HotKeyCase{"AdjacentMarkers", "ab~~cd", "abcd", "nnnn"},
                      HotKeyCase{"SingleMarker", "a~b", "ab", "nh"},
                      HotKeyCase{"MarkerFirst", "~Q~uit", "Quit", "hnnn"},
                      HotKeyCase{"ThreeMarkers", "~a~b~cd", "abcd", "hnhh"}),
    [](const ::testing::TestParamInfo<HotKeyCase>& info) { return std::string(info.param.name); });

TEST(WriteHotKey, AttributeZeroPiecesKeepTheColours) {
  Started s;
  Screen().FillRect(1, 1, 80, 1, 0x70, ' ');
  // The hot attribute comes before the normal one. The 0 applies to 'a' and 'c', which keep the
  // filled 0x70, while 'b' gets 0x4E.
  Screen().WriteHotKey(1, 1, 0x4E, 0, "a~b~c");
  EXPECT_EQ(s.m.Text(1, 1, 3), "abc");
  EXPECT_EQ(s.m.AttrAt(1, 1), 0x70);
  EXPECT_EQ(s.m.AttrAt(2, 1), 0x4E);
  EXPECT_EQ(s.m.AttrAt(3, 1), 0x70);
}

struct CentreCase {
  int length;
  bool clip;  // the clip (11, 5)-(50, 10): 40 columns
  int expected_screen_column;
};

TEST(WriteCentred, StartColumnTable) {
  // The start column is (width - length) / 2 but at least 1: 10 characters in 80 columns give 35,
  // and 79 give 0, which is raised to 1. In the 40-column clip, 10 characters give 15, which is
  // screen column 11 + 15 - 1 = 25.
  const CentreCase cases[] = {{10, false, 35}, {78, false, 1}, {81, false, 1}, {79, false, 1},
                              {0, false, 40},  {10, true, 25}, {41, true, 11}, {39, true, 11}};
  for (const CentreCase& c : cases) {
    Started s;
    if (c.clip) Screen().SetClip(11, 5, 50, 10);
    const auto before = s.All();
    Screen().WriteCentred(1, 0x1E, std::string(static_cast<std::size_t>(c.length), 'C'));
    const Cells changed = s.ChangedSince(before);
    // An empty text changes no cell, so there is no start column to compare.
    if (c.length == 0) {
      EXPECT_TRUE(changed.empty());
      continue;
    }
    // Has to end the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(changed.empty());
    // The first cell in buffer order is the start of the text, even for the 81 characters that
    // wrap into the second row.
    EXPECT_EQ(changed.front().first, c.expected_screen_column) << "length " << c.length << " clip " << c.clip;
  }
}

// Half the free space is added to x1 here, whereas WriteCentred uses the half itself as the
// column. For "ab" in columns 1 to 5, (5 - 2) / 2 = 1 puts the text at column 2.
TEST(WriteCentredIn, CentresBetweenTwoColumns) {
  Started s;
  Screen().WriteCentredIn(11, 48, 1, 0x1E, "Titles");  // span 38: 11 + 16
  Screen().WriteCentredIn(11, 14, 2, 0x1E, "Longer");  // wider than the span: from x1
  Screen().WriteCentredIn(1, 5, 3, 0x1E, "ab");        // odd difference: the extra cell on the right
  EXPECT_EQ(s.m.Text(1, 27, 32), "Titles");
  EXPECT_EQ(s.m.CharAt(26, 1), ' ');
  EXPECT_EQ(s.m.Text(2, 11, 16), "Longer");
  EXPECT_EQ(s.m.Text(3, 1, 5), " ab  ");
}

// The start is column - length + 1: 40 - 5 + 1 = 36. For "seven77" it would be 5 - 7 + 1 = -1, so
// the text starts at 1 and runs past column 5 to 7.
TEST(WriteRight, EndsAtTheColumnAndStartsNoFurtherLeftThanOne) {
  Started s;
  Screen().WriteRight(40, 1, 0x1E, "right");
  Screen().WriteRight(5, 2, 0x1E, "seven77");
  EXPECT_EQ(s.m.Text(1, 36, 40), "right");
  EXPECT_EQ(s.m.Text(2, 1, 7), "seven77");
}

TEST(PaintRect, SetsOnlyTheAttributes) {
  Started s;
  Screen().WriteAt(1, 3, 7, "keep these");
  // Both corners belong to the rectangle, so columns 2 and 5 change while columns 1 and 6 keep 7.
  Screen().PaintRect(2, 3, 5, 4, 0x2F);
  EXPECT_EQ(s.m.Text(3, 1, 10), "keep these");
  EXPECT_EQ(s.m.AttrAt(1, 3), 7);
  EXPECT_EQ(s.m.AttrAt(2, 3), 0x2F);
  EXPECT_EQ(s.m.AttrAt(5, 4), 0x2F);
  EXPECT_EQ(s.m.AttrAt(6, 4), 7);
}

TEST(PaintRect, EmptyAndOutsideRectanglesChangeNothing) {
  // The first two have their corners the wrong way round, one in the rows and one in the columns.
  // The others lie below, above or to the right of the screen, or beyond its upper left corner;
  // {1, -50, 80, 0} ends just one row short of it.
  const int rects[][4] = {{10, 5, 20, 4},       {10, 5, 9, 8},          {1, 26, 80, 40},
                          {-100, -100, -1, -1}, {81, 1, 200, 25},       {1, -50, 80, 0},
                          {5, 2000000000, 6, 2000000001}};
  for (const auto& r : rects) {
    Started s;
    const auto before = s.All();
    Screen().PaintRect(r[0], r[1], r[2], r[3], 0x4F);
    Screen().FillRect(r[0], r[1], r[2], r[3], 0x4F, '#');
    EXPECT_TRUE(s.ChangedSince(before).empty()) << r[0] << "," << r[1] << "-" << r[2] << "," << r[3];
  }
}

TEST(PaintRect, HugeRectangleCoversTheScreenOnly) {
  Started s;
  // This width is 4000000001, more than a 32-bit int holds, so taking it before the corners are
  // limited to the screen would overflow.
  Screen().FillRect(-2000000000, -2000000000, 2000000000, 2000000000, 0x4F, '#');
  const auto all = s.All();
  for (const Cell& c : all) {
    EXPECT_EQ(c.ch, '#');
    EXPECT_EQ(c.attr, 0x4F);
  }
}

TEST(FillRect, FillsCharactersAndAttributes) {
  Started s;
  Screen().ClearScreen(15, 177);
  Screen().FillRect(1, 1, 80, 2, 79, 32);
  Screen().FillRect(1, 25, 80, 25, 30, 32);
  // Cell takes the character first, while FillRect and ClearScreen take the attribute before the
  // character.
  EXPECT_EQ(s.m.At(1, 1), (Cell{32, 79}));
  EXPECT_EQ(s.m.At(80, 2), (Cell{32, 79}));
  EXPECT_EQ(s.m.At(1, 3), (Cell{177, 15}));
  EXPECT_EQ(s.m.At(80, 24), (Cell{177, 15}));
  EXPECT_EQ(s.m.At(40, 25), (Cell{32, 30}));
}

TEST(ClearScreen, WithAClipClearsOnlyTheClipWindow) {
  Started s;
  // Runs before the clip is set, so cells outside the window hold '.' too and would show up as
  // changed if the second call touched them.
  Screen().ClearScreen(7, '.');
  Screen().SetClip(11, 5, 50, 10);
  const auto before = s.All();
  Screen().ClearScreen(0x1F, ' ');
  Cells interior;
  for (int row = 5; row <= 10; ++row) interior = interior + Span(11, 50, row);
  EXPECT_EQ(s.ChangedSince(before), interior);
}

TEST(ReadCell, ReadsTheDisplayRelativeToTheClip) {
  Started s;
  Screen().WriteAt(12, 6, 0x3A, "Q");
  uint8_t attr = 0, ch = 0;
  Screen().ReadCell(12, 6, attr, ch);
  EXPECT_EQ(ch, 'Q');
  EXPECT_EQ(attr, 0x3A);
  Screen().SetClip(11, 5, 50, 10);
  // The same cell as before, now counted from the clip: 11 + 2 - 1 = 12 and 5 + 2 - 1 = 6.
  EXPECT_EQ(Screen().AttrAt(2, 2), 0x3A);
  Screen().ReadCell(100, 100, attr, ch);  // off the display
  // Both variables held 0x3A and 'Q' until now, so the zeros were written by the call and not
  // merely left over.
  EXPECT_EQ(attr, 0);
  EXPECT_EQ(ch, 0);
}

TEST(Clip, SetClipMakesTheCursorOriginAndResetClipUndoesIt) {
  Started s;
  Screen().SetClip(11, 5, 50, 10);
  int col, row;
  uint8_t start, end;
  // Read before any GotoXY: SetClip by itself moves the hardware cursor to the window's corner.
  s.m.platform.GetCursor(col, row, start, end);
  EXPECT_EQ(col, 11);
  EXPECT_EQ(row, 5);
  Screen().GotoXY(3, 2);
  s.m.platform.GetCursor(col, row, start, end);
  // The platform gets display coordinates, 11 + 3 - 1 = 13 and 5 + 2 - 1 = 6, while WhereX and
  // WhereY stay relative to the clip.
  EXPECT_EQ(col, 13);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(Screen().WhereX(), 3);
  EXPECT_EQ(Screen().WhereY(), 2);
  Screen().ResetClip();
  EXPECT_FALSE(Screen().ClipActive());
  s.m.platform.GetCursor(col, row, start, end);
  EXPECT_EQ(col, 1);
  EXPECT_EQ(row, 1);
}

TEST(Clip, GotoXYOutsideTheOriginsAreaLeavesTheCursor) {
  Started s;
  Screen().SetClip(11, 5, 50, 10);
  Screen().GotoXY(4, 3);
  // The window has 40 columns and 6 rows, so {41, 1} and {1, 7} are just outside it, and 0 is just
  // before the first column or row. A refused move leaves both coordinates alone, even when one of
  // them would fit.
  const int moves[][2] = {{0, 5}, {5, 0}, {41, 1}, {1, 7}, {-3, -3}, {2000000000, 2000000000}};
  for (const auto& m : moves) {
    Screen().GotoXY(m[0], m[1]);
    EXPECT_EQ(Screen().WhereX(), 4) << m[0] << "," << m[1];
    EXPECT_EQ(Screen().WhereY(), 3) << m[0] << "," << m[1];
  }
  Screen().GotoXY(40, 6);  // the far corner itself is inside
  EXPECT_EQ(Screen().WhereX(), 40);
}

TEST(Clip, SuspendAndResumeKeepTheRectangleAndTheCursor) {
  Started s;
  Screen().SetClip(11, 5, 50, 10);
  Screen().GotoXY(7, 3);
  ASSERT_TRUE(Screen().SuspendClip());
  EXPECT_FALSE(Screen().ClipActive());
  int x1, y1, x2, y2;
  // The rectangle can still be read while suspended; ResumeClip needs it to set up the window
  // again.
  Screen().GetClip(x1, y1, x2, y2);
  EXPECT_EQ(x1, 11);
  EXPECT_EQ(y2, 10);
  Screen().WriteAt(1, 1, 0x1E, "top");  // absolute while suspended
  EXPECT_EQ(s.m.Text(1, 1, 3), "top");
  // The cursor was at column 7 of the clip; suspended, it stands at column 1, and writing three
  // characters has not advanced it.
  EXPECT_EQ(Screen().WhereX(), 1);
  Screen().ResumeClip();
  EXPECT_TRUE(Screen().ClipActive());
  EXPECT_EQ(Screen().WhereX(), 7);
  EXPECT_EQ(Screen().WhereY(), 3);
}

TEST(Clip, SuspendOnAnInactiveClipChangesNothing) {
  Started s;
  Screen().SetClip(11, 5, 50, 10);
  Screen().GotoXY(2, 2);
  ASSERT_TRUE(Screen().SuspendClip());
  Screen().GotoXY(30, 20);
  // If this second call saved the cursor again, ResumeClip would bring back (30, 20) and not the
  // position from before the first suspend.
  EXPECT_FALSE(Screen().SuspendClip());  // the kept cursor stays (2, 2)
  EXPECT_EQ(Screen().WhereX(), 30);
  Screen().ResumeClip();
  EXPECT_EQ(Screen().WhereX(), 2);
  EXPECT_EQ(Screen().WhereY(), 2);
}

TEST(Helpers, ReplicateMakeAttrAndBackgroundOf) {
  EXPECT_EQ(Replicate(0, 'x'), "");
  EXPECT_EQ(Replicate(-4, 'x'), "");
  EXPECT_EQ(Replicate(3, 196), "\xC4\xC4\xC4");
  // The length stops at 255, the same limit that WriteAt puts on its texts.
  EXPECT_EQ(Replicate(300, 'x').size(), 255u);
  EXPECT_EQ(MakeAttr(15, 1), 0x1F);
  EXPECT_EQ(MakeAttr(14, 4), 0x4E);
  // The foreground is added to 16 times the background: 17 + 16 = 33, which is 0x21.
  EXPECT_EQ(MakeAttr(17, 1), 0x21);  // a foreground above 15 runs into the background
  // 31 * 16 = 496 is 0x1F0, of which the low byte 0xF0 remains.
  EXPECT_EQ(MakeAttr(0, 31), 0xF0);  // kept to 8 bits
  EXPECT_EQ(BackgroundOf(0x4E), 4);
  // 0xCE has 12 in its upper four bits; without the top bit that leaves 4.
  EXPECT_EQ(BackgroundOf(0xCE), 4);  // the blink bit is not part of it
  EXPECT_EQ(BackgroundOf(0x0F), 0);
}

TEST(ScreenError, WritesTheLineAndEndsWithStatusZero) {
  // Code 1 gives the text that Snapshot and CreateScreen end with when memory runs out; 9 stands
  // for a code without a text of its own.
  const std::pair<int, const char*> cases[] = {
      {1, "Not enough memory to initialize screen"},
      {2, "Cannot write to inactive screen"},
      {3, "Not enough memory for screen move/copy"},
      {9, "Unknown Error"}};
  for (const auto& [code, message] : cases) {
    // A new machine for each code, so ConsoleText holds just the one line.
    Started s;
    try {
      ScreenError(code);
      FAIL() << "ScreenError returned";
    } catch (const ScriptedExit& e) {
      EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(s.m.platform.ConsoleText(), std::string("derEVID error: ") + message + "\n");
  }
}

}  // namespace
}  // namespace zentrel
