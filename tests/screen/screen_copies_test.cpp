/*
 * Checks the cursor shapes, the off-screen copies and the rectangle copying of the screen writer
 * against a scripted machine. Each test builds a Started before it touches Screen(), because that
 * constructor installs the machine's platform and starts the modules on it. The visible cells are
 * read back through Started::All and a copy's cells through Buffer(); both run row by row, so cell
 * (col, row) of an 80-column screen has index (row - 1) * 80 + col - 1. Memory use is checked by
 * comparing MaxAvail before and after, at two bytes a cell.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "screen/screen_fixture.h"
#include "screen/screen_writer.h"

namespace zentrel {
namespace {

using test::Started;

// A screen whose every cell is different: character by column, attribute by row.
void Pattern() {
  // Rows count from 1, so the attribute handed to WriteAt is not 0, which would keep the old
  // colours instead of setting new ones.
  for (int row = 1; row <= Screen().Depth(); ++row) {
    std::string line;
    // The characters stay between '0' (48) and 'o' (111): column 1 gives '1', column 64 gives '0'
    // and column 65 gives '1' again. The 'x' used for clearing lies outside that range, so a
    // cleared cell can't pass for a pattern cell.
    for (int col = 1; col <= 80; ++col) line.push_back(static_cast<char>('0' + col % 64));
    Screen().WriteAt(1, row, static_cast<uint8_t>(row), line);
  }
}

struct PresetCase {
  const char* name;
  DisplayProfile profile;
  int height;
  // Expected first and last scan lines, counted from 0. The half block runs from height / 2 to
  // height - 1, the underline from height - 3 to height - 2: a height of 14 gives 7 to 13 and 11
  // to 12.
  uint8_t half_top, half_bottom, under_top, under_bottom;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in a
// failure instead of the object's raw bytes.
void PrintTo(const PresetCase& c, std::ostream* os) { *os << c.name; }

class Presets : public ::testing::TestWithParam<PresetCase> {};

// Each shape is read twice, from the platform's hardware cursor and from the writer's own fields,
// so that one changing without the other is caught.
TEST_P(Presets, ShapesFollowTheCellHeight) {
  const PresetCase& c = GetParam();
  Started s(25, c.profile);
  EXPECT_EQ(Screen().CellHeight(), c.height);
  int col, row;
  uint8_t start, end;
  Screen().CursorHalfBlock();
  s.HardwareCursor(col, row, start, end);
  EXPECT_EQ(start, c.half_top);
  EXPECT_EQ(end, c.half_bottom);
  EXPECT_EQ(Screen().CursorTop(), c.half_top);
  EXPECT_EQ(Screen().CursorBottom(), c.half_bottom);
  Screen().CursorUnderline();
  s.HardwareCursor(col, row, start, end);
  EXPECT_EQ(start, c.under_top);
  EXPECT_EQ(end, c.under_bottom);
  EXPECT_EQ(Screen().CursorTop(), c.under_top);
  EXPECT_EQ(Screen().CursorBottom(), c.under_bottom);
}

// The lambda names the tests after the `name` member, so the names have to be unique and limited
// to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Adapters, Presets,
    ::testing::Values(PresetCase{"VgaColour", DisplayProfile::VgaColour(), 16, 8, 15, 13, 14},
                      PresetCase{"VgaMono", DisplayProfile::VgaMono(), 16, 8, 15, 13, 14},
                      PresetCase{"Mda", DisplayProfile::Mda(), 14, 7, 13, 11, 12},
                      PresetCase{"Cga", DisplayProfile::Cga(), 8, 4, 7, 5, 6},
                      PresetCase{"EgaColour", DisplayProfile::Ega(true), 8, 4, 7, 5, 6},
                      PresetCase{"EgaMono", DisplayProfile::Ega(false), 14, 7, 13, 11, 12},
                      PresetCase{"McgaColour", DisplayProfile::Mcga(true), 16, 8, 15, 13, 14}),
    [](const ::testing::TestParamInfo<PresetCase>& info) { return std::string(info.param.name); });

TEST(CursorShape, OffHidesTheCursorAndReadsBackAsZeroZero) {
  Started s;
  Screen().CursorOff();
  s.m.platform.Present();
  EXPECT_TRUE(s.m.host.LastCursor().Hidden());
  // Brings back a visible shape first, so the zeros read below come from SetCursorShape(0, 0) and
  // not from the earlier CursorOff.
  Screen().CursorUnderline();
  Screen().SetCursorShape(0, 0);
  Screen().ReadCursor();
  EXPECT_EQ(Screen().CursorTop(), 0);
  EXPECT_EQ(Screen().CursorBottom(), 0);
  // A caller that saves the shape and sets it again later passes these zeros back, and a hidden
  // cursor has to stay hidden when it does.
  Screen().SetCursorShape(Screen().CursorTop(), Screen().CursorBottom());
  s.m.platform.Present();
  EXPECT_TRUE(s.m.host.LastCursor().Hidden());
  Screen().SetCursorShape(6, 7);
  s.m.platform.Present();
  EXPECT_FALSE(s.m.host.LastCursor().Hidden());
  EXPECT_EQ(s.m.host.LastCursor().start, 6);
  EXPECT_EQ(s.m.host.LastCursor().end, 7);
}

// GotoXY counts from the clip's corner (11, 5) but ReadCursor stores display coordinates: 11 + 3 -
// 1 = 13 and 5 + 4 - 1 = 8.
TEST(CursorShape, ReadCursorTakesTheAbsolutePosition) {
  Started s;
  Screen().SetClip(11, 5, 50, 10);
  Screen().GotoXY(3, 4);
  Screen().ReadCursor();
  EXPECT_EQ(Screen().CursorColumn(), 13);
  EXPECT_EQ(Screen().CursorRow(), 8);
}

TEST(OffScreen, CursorOperationsOnlyKeepTheFields) {
  Started s;
  Screen().GotoXY(5, 6);
  Screen().CursorHalfBlock();
  ScreenWriter copy;
  copy.Snapshot();
  Screen().GotoXY(5, 6);  // constructing and snapshotting move the console cursor
  // The copy reports 8 lines although the display's cell has 16, so its underline below is 8 - 3 =
  // 5 to 8 - 2 = 6.
  EXPECT_EQ(copy.CellHeight(), 8);
  copy.CursorUnderline();
  copy.GotoXY(30, 20);
  EXPECT_EQ(copy.WhereX(), 30);
  EXPECT_EQ(copy.WhereY(), 20);
  EXPECT_EQ(copy.CursorTop(), 5);
  EXPECT_EQ(copy.CursorBottom(), 6);
  int col, row;
  uint8_t start, end;
  // The hardware cursor still has the position and the 16-line half block set through Screen();
  // the calls on the copy did not reach it.
  s.HardwareCursor(col, row, start, end);
  EXPECT_EQ(col, 5);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(start, 8);
  EXPECT_EQ(end, 15);
}

// A copy made on a VGA display reports a cell of 8 lines, so the 14 here shows that the MDA height
// is carried over to off-screen writers.
TEST(OffScreen, MdaCellHeightIsFourteenOffScreenToo) {
  Started s(25, DisplayProfile::Mda());
  ScreenWriter copy;
  copy.Snapshot();
  EXPECT_EQ(copy.CellHeight(), 14);
}

TEST(Snapshot, CopiesTheScreenItsCursorAndItsClip) {
  Started s;
  Pattern();
  // Set after Pattern, whose WriteAt calls would otherwise count from the clip's corner and be cut
  // at its edges.
  Screen().SetClip(11, 5, 50, 10);
  Screen().GotoXY(4, 2);
  const std::size_t free_before = s.m.platform.MaxAvail();
  const auto screen = s.All();
  ScreenWriter copy;
  copy.Snapshot();
  EXPECT_EQ(s.m.platform.MaxAvail(), free_before - 80 * 25 * 2);
  EXPECT_EQ(copy.Width(), 80);
  EXPECT_EQ(copy.Depth(), 25);
  EXPECT_FALSE(copy.Visible());
  // An assertion that ends the test, since with a shared buffer the write through the copy further
  // down would change the display.
  ASSERT_NE(copy.Buffer(), Display().VideoBuffer());
  EXPECT_EQ(std::vector<Cell>(copy.Buffer(), copy.Buffer() + 2000), screen);
  EXPECT_TRUE(copy.ClipActive());
  int x1, y1, x2, y2;
  copy.GetClip(x1, y1, x2, y2);
  EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{11, 5, 50, 10}));
  // The constructor put the console cursor at the screen's top-left before it was read.
  EXPECT_EQ(copy.CursorColumn(), 1);
  EXPECT_EQ(copy.CursorRow(), 1);
  // Writing through the copy changes the copy only.
  copy.WriteAt(1, 1, 0x4F, "copy");
  EXPECT_EQ(s.All(), screen);
  // The copied clip applies to writes on the copy too, so (1, 1) lands on (11, 5), which is index
  // 4 * 80 + 10 = 330.
  EXPECT_EQ(copy.Buffer()[4 * 80 + 10].ch, 'c');
}

TEST(Snapshot, TwiceFreesTheFirstBufferAndTheDestructorTheLast) {
  Started s;
  const std::size_t free_before = s.m.platform.MaxAvail();
  {
    // The inner scope makes the destructor run before the last check of the free memory.
    ScreenWriter copy;
    copy.Snapshot();
    // Changes the display between the snapshots, so the 'n' found below proves that the second
    // call copied the cells again.
    Screen().WriteAt(1, 1, 0x1E, "new");
    copy.Snapshot();
    EXPECT_EQ(s.m.platform.MaxAvail(), free_before - 4000);
    EXPECT_EQ(copy.Buffer()[0].ch, 'n');
  }
  EXPECT_EQ(s.m.platform.MaxAvail(), free_before);
}

TEST(Snapshot, WithoutEnoughMemoryEndsWithTheScreenError) {
  Started s;
  // One byte less than the 80 * 25 * 2 = 4000 that the snapshot needs.
  s.m.platform.SetFreeMemory(3999);
  ScreenWriter copy;
  // The scripted machine throws ScriptedExit where the program would end, which lets the test go
  // on to read the status and the console text.
  try {
    copy.Snapshot();
    FAIL() << "Snapshot returned";
  } catch (const ScriptedExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(s.m.platform.ConsoleText(), "derEVID error: Not enough memory to initialize screen\n");
}

TEST(OffScreen, CreateScreenMakesAClearedBufferOfThatSize) {
  Started s;
  const auto screen = s.All();
  const std::size_t free_before = s.m.platform.MaxAvail();
  {
    ScreenWriter w;
    w.CreateScreen(20, 5, 0x1E);
    EXPECT_EQ(s.m.platform.MaxAvail(), free_before - 200);
    EXPECT_EQ(w.Width(), 20);
    EXPECT_EQ(w.Depth(), 5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(w.Buffer()[i], (Cell{' ', 0x1E})) << i;
    EXPECT_TRUE(w.ClipActive());
    EXPECT_EQ(w.WhereX(), 1);
    EXPECT_EQ(w.WhereY(), 1);
    EXPECT_EQ(w.CursorTop(), 5);
    EXPECT_EQ(w.CursorBottom(), 6);
    w.WriteAt(18, 5, 0x4F, "overflow");  // cut at its own right edge
    // From column 18 only "ove" fits into 20 columns; the 'e' is at column 20 of row 5, index 4 *
    // 20 + 19 = 99, the buffer's last cell.
    EXPECT_EQ(w.Buffer()[99].ch, 'e');
    EXPECT_EQ(s.All(), screen);
  }
  EXPECT_EQ(s.m.platform.MaxAvail(), free_before);
}

TEST(OffScreen, CreateScreenAgainGivesBackTheFirstBuffer) {
  Started s;
  const std::size_t free_before = s.m.platform.MaxAvail();
  ScreenWriter w;
  w.CreateScreen(20, 5, 7);
  w.CreateScreen(40, 10, 7);
  // Only the 40 * 10 * 2 = 800 bytes of the second buffer are taken; with the first one kept it
  // would be 1000.
  EXPECT_EQ(s.m.platform.MaxAvail(), free_before - 800);
}

TEST(OffScreen, SaveRectStepsByTheWritersOwnWidth) {
  Started s;
  ScreenWriter w;
  w.CreateScreen(20, 5, 7);
  w.WriteAt(3, 2, 0x1E, "ab");
  w.WriteAt(3, 3, 0x1E, "cd");
  std::vector<Cell> block(4);
  // The rows of the block start at index 22 and at 42 in this 20-column buffer. Stepping by the
  // display's 80 columns would reach 102, past its 100 cells.
  w.SaveRect(3, 2, 4, 3, block.data());
  EXPECT_EQ(block[0], (Cell{'a', 0x1E}));
  EXPECT_EQ(block[1], (Cell{'b', 0x1E}));
  EXPECT_EQ(block[2], (Cell{'c', 0x1E}));
  EXPECT_EQ(block[3], (Cell{'d', 0x1E}));
}

// Heights 0 and 32 are no usable cell heights, yet the lines must stay within 0 to 15. For 0 only
// the bounds are checked; 32 has to give the half block of a 16-line cell.
TEST(CursorShape, AnOddCharacterHeightStillGivesScanLinesOfACell) {
  DisplayProfile p = DisplayProfile::VgaColour();
  p.character_height = 0;
  Started s(25, p);
  Screen().CursorUnderline();
  EXPECT_LE(Screen().CursorBottom(), 15);
  EXPECT_LE(Screen().CursorTop(), Screen().CursorBottom());
  p.character_height = 32;
  // Built while s is still alive: it installs its own platform and starts the modules again, so
  // the shape below follows t's profile.
  Started t(25, p);
  Screen().CursorHalfBlock();
  EXPECT_EQ(Screen().CursorTop(), 8);
  EXPECT_EQ(Screen().CursorBottom(), 15);
}

TEST(OffScreen, CreateScreenWithoutEnoughMemoryEndsWithTheScreenError) {
  Started s;
  // One byte short of 20 * 5 * 2 = 200.
  s.m.platform.SetFreeMemory(199);
  ScreenWriter w;
  EXPECT_THROW(w.CreateScreen(20, 5, 7), ScriptedExit);
  EXPECT_EQ(s.m.platform.ConsoleText(), "derEVID error: Not enough memory to initialize screen\n");
}

TEST(SaveRect, PacksTheRowsAndRestoreRectPutsThemBack) {
  Started s;
  Pattern();
  const auto screen = s.All();
  std::vector<Cell> block(30);
  // Ten columns by three rows, stored without gaps, so the second row starts at block[10].
  Screen().SaveRect(10, 5, 19, 7, block.data());
  EXPECT_EQ(block[0], screen[4 * 80 + 9]);    // (10, 5)
  EXPECT_EQ(block[9], screen[4 * 80 + 18]);   // (19, 5)
  EXPECT_EQ(block[10], screen[5 * 80 + 9]);   // (10, 6)
  EXPECT_EQ(block[29], screen[6 * 80 + 18]);  // (19, 7)
  Screen().ClearScreen(0x70, 'x');
  Screen().RestoreRect(10, 5, 19, 7, block.data());
  const auto now = s.All();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const std::size_t i = static_cast<std::size_t>((row - 1) * 80 + col - 1);
      const bool inside = col >= 10 && col <= 19 && row >= 5 && row <= 7;
      EXPECT_EQ(now[i], inside ? screen[i] : (Cell{'x', 0x70})) << col << "," << row;
    }
}

TEST(SaveRect, CellsOutsideTheScreenAreLeftAloneOnBothSides) {
  Started s;
  Pattern();
  const auto screen = s.All();
  // Pattern's attributes end at 25, so a cell with 0xFF can only be one that SaveRect did not
  // write.
  const Cell sentinel{'?', 0xFF};
  std::vector<Cell> block(10 * 4, sentinel);
  Screen().SaveRect(75, 24, 84, 27, block.data());  // 10 x 4, 6 x 2 of it on the screen
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 10; ++c) {
      const bool on = c < 6 && r < 2;
      // The block keeps the full width of 10 as its row step even though only 6 columns are on the
      // screen.
      const Cell want = on ? screen[static_cast<std::size_t>((23 + r) * 80 + 74 + c)] : sentinel;
      EXPECT_EQ(block[static_cast<std::size_t>(r * 10 + c)], want) << c << "," << r;
    }
  std::vector<Cell> other(10 * 4, Cell{'#', 0x11});
  Screen().RestoreRect(75, 24, 84, 27, other.data());
  // Columns 1 to 4 of this rectangle would be on the screen, but its rows end at -2, so cell (1,
  // 1) must stay as it was.
  Screen().RestoreRect(-5, -5, 4, -2, other.data());  // wholly off the screen
  const auto now = s.All();
  EXPECT_EQ(now[23 * 80 + 74], (Cell{'#', 0x11}));
  EXPECT_EQ(now[24 * 80 + 79], (Cell{'#', 0x11}));
  EXPECT_EQ(now[22 * 80 + 74], screen[22 * 80 + 74]);
  EXPECT_EQ(now[0], screen[0]);
}

TEST(CopyRectToScreen, CopiesFromTheSnapshotUpToItsLastColumn) {
  Started s;
  Pattern();
  const auto screen = s.All();
  ScreenWriter copy;
  // Taken before the clearing, so from then on the pattern exists only in the copy.
  copy.Snapshot();
  Screen().ResetClip();
  Screen().ClearScreen(0x70, 'x');
  // Rows 3 and 4 go to rows 10 and 11; the neighbouring rows 9 and 12 are checked below for
  // spilled cells.
  copy.CopyRectToScreen(1, 3, 100, 4, 1, 10);  // x2 beyond the width: up to column 80
  const auto now = s.All();
  for (int col = 1; col <= 80; ++col) {
    EXPECT_EQ(now[static_cast<std::size_t>(9 * 80 + col - 1)], screen[static_cast<std::size_t>(2 * 80 + col - 1)]);
    EXPECT_EQ(now[static_cast<std::size_t>(10 * 80 + col - 1)], screen[static_cast<std::size_t>(3 * 80 + col - 1)]);
  }
  EXPECT_EQ(now[11 * 80], (Cell{'x', 0x70}));
  EXPECT_EQ(now[8 * 80 + 79], (Cell{'x', 0x70}));
}

TEST(CopyRectToScreen, WhatFallsOffTheDisplayIsDropped) {
  Started s;
  Pattern();
  const auto screen = s.All();
  ScreenWriter copy;
  copy.Snapshot();
  Screen().ClearScreen(0x70, 'x');
  copy.CopyRectToScreen(1, 1, 10, 5, 75, 24);
  copy.CopyRectToScreen(1, 1, 10, 5, -3, -1);
  // A column this large has to be dropped and must not come back as a position on the display.
  copy.CopyRectToScreen(1, 1, 10, 5, 2000000000, 3);
  const auto now = s.All();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const std::size_t i = static_cast<std::size_t>((row - 1) * 80 + col - 1);
      Cell want{'x', 0x70};
      // Source (1, 1) lands on (75, 24), so the corner (80, 25) shows source (6, 2), index 80 + 5.
      if (col >= 75 && row >= 24) want = screen[static_cast<std::size_t>((row - 24) * 80 + (col - 75))];
      // Source (1, 1) would land on (-3, -1), so (1, 1) shows source (5, 3), index 2 * 80 + 4 =
      // 164.
      if (col <= 6 && row <= 3) want = screen[static_cast<std::size_t>((row + 1) * 80 + (col + 3))];
      EXPECT_EQ(now[i], want) << col << "," << row;
    }
}

}  // namespace
}  // namespace zentrel
