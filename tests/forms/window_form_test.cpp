/*
 * Checks a form that owns a window. Its items are placed in coordinates of the window's interior,
 * so events are translated from screen cells before the items get them. The window goes away when
 * its close icon ends the run or when the form is destroyed, and the screen below must then come
 * back cell for cell, which is tested against a copy taken before the window is shown.
 */
#include "forms/window_form.h"

#include <gtest/gtest.h>

#include <vector>

#include "forms/key_item.h"
#include "forms_test_support.h"

namespace zentrel {
namespace {

using test::FormBaseTest;
using test::ItemEvent;
using test::StubField;

// Returns a copy, which stays as it is while the buffer behind Sys() goes on changing.
std::vector<Cell> ScreenCells() {
  const Cell* b = Sys().TextBuffer();
  return std::vector<Cell>(b, b + 80 * Sys().Rows());
}

// Characters and colours both vary from cell to cell, so that cells put back in the wrong place or
// left out show up in a comparison.
void FillPattern() {
  for (int y = 1; y <= 25; ++y)
    for (int x = 1; x <= 80; ++x)
      Sys().TextBuffer()[(y - 1) * 80 + x - 1] =
          Cell{static_cast<uint8_t>('A' + (x + y) % 26), static_cast<uint8_t>(1 + (x * y) % 254)};
}

// With a frame the interior starts at 21, 6, so 30, 10 becomes 10, 5; a blank frame takes no room,
// and the same cell becomes 11, 6. The left frame column gives column 0, and a cell outside the
// window gives 0, 0, as kWindowMoved does anywhere.
TEST_F(FormBaseTest, EventsReachTheItemsInInteriorCoordinates) {
  struct Case {
    FrameStyle style;
    KeyCode code;
    int column, row;
    int to_column, to_row;
  } cases[] = {
      {kFrameDouble, kLeftClick, 21, 6, 1, 1},   {kFrameDouble, kLeftClick, 30, 10, 10, 5},
      {kFrameDouble, kLeftClick, 20, 6, 0, 1},   {kFrameDouble, kLeftClick, 19, 6, 0, 0},
      {kFrameDouble, kLeftClick, 25, 4, 0, 0},   {kFrameDouble, kWindowMoved, 30, 10, 0, 0},
      {kFrameDouble, 'a', 25, 7, 5, 2},          {kFrameBlank, 'a', 20, 5, 1, 1},
      {kFrameBlank, kLeftClick, 30, 10, 11, 6}, {kFrameSingle, kLeftDoubleClick, 22, 7, 2, 2},
  };
  for (const Case& c : cases) {
    WindowForm form;
    form.OwnedWindow().SetBounds(20, 5, 60, 15, c.style);
    KeyCode code = c.code;
    // TranslateEvent changes its arguments in place, so it works on copies and the case stays
    // whole for the messages.
    int column = c.column, row = c.row;
    form.TranslateEvent(code, column, row);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(column, c.to_column) << int(c.style) << ": " << c.column << "," << c.row;
    EXPECT_EQ(row, c.to_row) << int(c.style) << ": " << c.column << "," << c.row;
  }
}

// A framed window (style 2) at column 20, row 5 with two fields inside.
class WindowRun : public FormBaseTest {
 protected:
  WindowRun() {
    FillPattern();
    // The copy has to be taken after the pattern is written and before ShowWindow covers part of
    // it.
    before = ScreenCells();
    form.OwnedWindow().SetBounds(20, 5, 60, 15, kFrameDouble);
    form.ShowWindow();
    form.Add(first);
    form.Add(corner);
    form.Add(quit);
  }
  StubField first{10, 3};
  StubField corner{1, 1, 3};
  KeyItem quit{kKeyEsc, kFormEscape};
  // The form refers to the items, so it is declared after them and is destroyed first.
  WindowForm form;
  std::vector<Cell> before;  // the screen before the window came up
};

TEST_F(WindowRun, ItemsAreDrawnAndClickedInTheInterior) {
  // Screen cell 21, 6 is 1, 1 in the interior, where the corner field starts. The first field, at
  // 10, 3, shows on the screen from column 30 of row 8.
  m.Click(21, 6);
  m.Key(kKeyEsc);
  EXPECT_EQ(form.Run(), kFormEscape);
  EXPECT_EQ(form.Current(), &corner);
  EXPECT_EQ(corner.enters.back(), (ItemEvent{kLeftClick, 1, 1}));
  EXPECT_EQ(m.Text(6, 21, 23), "000");
  EXPECT_EQ(m.Text(8, 30, 34), "11111");
}

TEST_F(WindowRun, CloseIconEndsTheRunLikeEscape) {
  m.Click(23, 5);  // the square of [■] at x1 + 3 on the top row
  m.Key(kKeyTab);  // never read: the run has ended
  EXPECT_EQ(form.Run(), kFormEscape);
  // Closing by the icon does not ask the current field whether it may be left.
  EXPECT_EQ(first.leave_calls, 0);
  EXPECT_FALSE(form.OwnedWindow().IsDrawn());
  EXPECT_EQ(ScreenCells(), before);
}

TEST_F(FormBaseTest, DestroyingTheFormRemovesItsWindow) {
  FillPattern();
  std::vector<Cell> before = ScreenCells();
  {
    WindowForm form;
    form.OwnedWindow().SetBounds(20, 5, 60, 15, kFrameSingle);
    form.ShowWindow();
    // Makes sure that the window did change the screen; otherwise the comparison at the end would
    // prove nothing.
    EXPECT_NE(ScreenCells(), before);
    // While the window is up, 1, 1 is its first interior cell and not the corner of the screen.
    Screen().WriteAt(1, 1, 0x1F, "inside");
    EXPECT_EQ(m.Text(6, 21, 26), "inside");
  }
  EXPECT_EQ(ScreenCells(), before);
}

}  // namespace
}  // namespace zentrel
