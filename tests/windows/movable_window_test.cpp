/*
 * Drives movable windows with scripted keys and mouse reports and checks where they land, what the
 * screen shows, and what the owner is told. Input is queued first; NextCode then waits for one
 * event and hands it to the window, and a move started there consumes its own following input
 * before it returns. The code that comes back is what the owner would act on. Screens are compared
 * cell by cell with captures taken before the window was drawn or moved, so damage to the
 * background shows up too. The last tests build their own machine instead of using the fixture.
 */
#include "windows/movable_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "input/key_input.h"
#include "input/keyboard_module.h"
#include "input/mouse_device.h"
#include "screen/display_module.h"
#include "screen/screen_module.h"
#include "screen/screen_writer.h"
#include "support/scripted_machine.h"
#include "windows/window_test_support.h"
#include "windows/window_module.h"

namespace zentrel {
namespace {

using test::Capture;
using test::FillVaried;
using test::ScreenState;

// The cells of a rectangle of the screen, row after row.
std::vector<Cell> Cells(int x1, int y1, int x2, int y2) {
  // Both corners are included, so Cells(10, 5, 40, 12) gives 31 x 8 = 248 cells, and Expected
  // indexes an image by that same width.
  std::vector<Cell> v;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) v.push_back(Sys().TextBuffer()[(y - 1) * 80 + x - 1]);
  return v;
}

struct Rect {
  int x1, y1, x2, y2;
  friend bool operator==(const Rect&, const Rect&) = default;
};

Rect BoundsOf(const Window& w) {
  Rect r;
  FrameStyle style;
  // GetBounds also returns the frame style, which is dropped here because only the position
  // matters.
  w.GetBounds(r.x1, r.y1, r.x2, r.y2, style);
  return r;
}

class MovableWindowTest : public ::testing::Test {
 protected:
  // The member m is already built when this body runs, so the platform is installed before the
  // modules start. FillVaried comes last and lays the background that later comparisons rely on.
  MovableWindowTest() {
    StartDisplay();
    StartKeyboard();
    StartScreen();
    StartWindows();
    FillVaried();
  }

  // What an owner does: wait, pass the code and its pointer cell through the window.
  KeyCode NextCode(Window& w) {
    Keys().WaitForInput();
    KeyCode code = Keys().LastCode();
    int column = Keys().LastMouseColumn(), row = Keys().LastMouseRow();
    // HandleEvent may replace the code it is given, as when a left click comes back as
    // kWindowMoved, so the value returned is the one after the window has seen it.
    w.HandleEvent(code, column, row);
    return code;
  }

  // A drag with the left button from (column, row) through the given cells, then released.
  void Drag(int column, int row, const std::vector<std::pair<int, int>>& path) {
    // Only queues the reports; the drag takes place in the next NextCode.
    m.Mouse(kLeftButton, column, row);
    m.Wait(200);  // past the click window, so every report below is one step
    for (const auto& [c, r] : path) m.Mouse(kLeftButton, c, r);
    // An empty path releases the button on the cell where it was pressed.
    const auto& [c, r] = path.empty() ? std::pair<int, int>{column, row} : path.back();
    m.Mouse(0, c, r);
  }

  test::ScriptedMachine m;
};

TEST_F(MovableWindowTest, StackedPopupsMovedByKeysAndMouseRestoreTheScreenExactly) {
  // The pass with the pointer shown checks that drawing and moving do not leave traces of it in
  // the saved background.
  for (bool pointer_shown : {false, true}) {
    SCOPED_TRACE(pointer_shown);
    FillVaried();
    if (pointer_shown) Mouse().ShowPointer();
    // Clip, cursor position and shape are set to distinctive values before the capture, so the
    // state to return to is not just a fresh screen's.
    Screen().SetClip(2, 2, 79, 24);
    Screen().GotoXY(30, 10);
    Screen().SetCursorShape(6, 7);
    const ScreenState before = Capture();

    // A window against the right and bottom edges, its shadow cut off by both.
    Window lower;
    lower.SetBounds(40, 14, 80, 25, kFrameDouble);
    lower.SetTitle("Lower");
    lower.Draw();
    Screen().WriteAt(1, 1, 0x2A, "lower contents");
    Screen().GotoXY(3, 2);

    MovableWindow upper;
    upper.SetBounds(10, 3, 50, 16, kFrameSingle);
    upper.SetTitle("Upper");
    upper.Draw();
    Screen().WriteAt(2, 3, 0x3B, "upper contents");

    // The whole move is queued before NextCode: the window reads the arrows and Enter itself, so
    // the owner sees only Ctrl+F5. Two left and one up take (10, 3) to (8, 2).
    m.Key(kKeyCtrlF5);
    m.Key(kKeyLeft);
    m.Key(kKeyLeft);
    m.Key(kKeyUp);
    m.Key(kKeyEnter);
    EXPECT_EQ(NextCode(upper), kKeyCtrlF5);
    EXPECT_EQ(BoundsOf(upper), (Rect{8, 2, 48, 15}));

    // Drag by the top row (column 20 is no icon) to the bottom right corner.
    Drag(20, 2, {{28, 5}, {36, 7}, {52, 12}});
    EXPECT_EQ(NextCode(upper), kWindowMoved);
    // The pointer went from (20, 2) to (52, 12), 32 right and 10 down, which puts the window
    // exactly in the corner and leaves no room for its shadow.
    EXPECT_EQ(BoundsOf(upper), (Rect{40, 12, 80, 25}));

    // The upper window goes first, since the cells it covers include part of the lower one.
    upper.Remove();
    lower.Remove();
    EXPECT_EQ(Capture(), before) << m.Dump();
    Screen().ResetClip();
  }
}

// The screen a window at r with the given image shows over the background: the image,
// and the shadow two columns right and one row down, keeping the characters under it.
std::vector<Cell> Expected(std::vector<Cell> screen, Rect r, const std::vector<Cell>& image) {
  // Returns a reference into the copied screen, so the loops below edit the picture in place.
  auto at = [&](int x, int y) -> Cell& { return screen[(y - 1) * 80 + x - 1]; };
  const int w = r.x2 - r.x1 + 1;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) at(x, y) = image[(y - r.y1) * w + (x - r.x1)];
  // Beside the window the shadow is the two columns after x2; in the row below it starts at x1 +
  // 2. For {13, 6, 43, 13} that is columns 44 to 45 in rows 7 to 13 and columns 15 to 45 in row
  // 14. Both loops are clipped to 80 x 25.
  for (int y = r.y1 + 1; y <= std::min(r.y2 + 1, 25); ++y)
    for (int x = (y == r.y2 + 1 ? r.x1 + 2 : r.x2 + 1); x <= std::min(r.x2 + 2, 80); ++x)
      at(x, y).attr = 7;
  return screen;
}

TEST_F(MovableWindowTest, KeyboardMoveCopiesTheImageAndRedrawsTheShadow) {
  struct Case {
    std::vector<KeyCode> keys;
    Rect after;
  };
  // All three start from (10, 5). The second goes three left and two up, to (7, 3); the third ends
  // with Esc, which keeps the new place just as Enter does.
  const Case cases[] = {
      {{kKeyRight, kKeyRight, kKeyRight, kKeyDown, kKeyEnter}, {13, 6, 43, 13}},
      {{kKeyLeft, kKeyLeft, kKeyUp, kKeyLeft, kKeyUp, kKeyEnter}, {7, 3, 37, 10}},
      {{kKeyDown, kKeyDown, kKeyRight, kKeyEsc}, {11, 7, 41, 14}},
  };
  for (const Case& c : cases) {
    FillVaried();
    const std::vector<Cell> background = Cells(1, 1, 80, 25);
    MovableWindow w;
    w.SetBounds(10, 5, 40, 12, kFrameSingle);
    w.Draw();
    Screen().WriteAt(3, 2, 0x1E, "kept text");
    Screen().GotoXY(5, 3);
    Screen().SetCursorShape(4, 7);
    // Taken after the owner has written its text, so a move that only redrew the frame would fail
    // the comparison.
    const std::vector<Cell> image = Cells(10, 5, 40, 12);

    m.Key(kKeyCtrlF5);
    for (KeyCode k : c.keys) m.Key(k);
    EXPECT_EQ(NextCode(w), kKeyCtrlF5);

    const Rect r = c.after;
    ASSERT_EQ(BoundsOf(w), r);
    EXPECT_EQ(Cells(1, 1, 80, 25), Expected(background, r, image)) << m.Dump();

    // The owner goes on writing in interior coordinates; the cursor moved with the window.
    EXPECT_EQ(Screen().WhereX(), 5);
    EXPECT_EQ(Screen().WhereY(), 3);
    int column, row;
    uint8_t start, end;
    Sys().GetCursor(column, row, start, end);
    // Interior column 1 is at x1 + 1, so interior (5, 3) lies at x1 + 5, y1 + 3: in the first case
    // at column 18, row 9.
    EXPECT_EQ(column, r.x1 + 5);
    EXPECT_EQ(row, r.y1 + 3);
    EXPECT_EQ(start, 4);
    EXPECT_EQ(end, 7);
    Screen().WriteAt(1, 1, 0x4F, "Z");
    EXPECT_EQ(m.At(r.x1 + 1, r.y1 + 1), (Cell{'Z', 0x4F}));

    w.Remove();
    EXPECT_EQ(Cells(1, 1, 80, 25), background);
  }
}

// The display hears where a moving window is, before each frame that shows it there, and
// when the move ends (a terminal showing part of the screen keeps the window in view).
TEST_F(MovableWindowTest, TheDisplayHearsWhereAMovingWindowIsAndWhenItsMoveEnds) {
  m.host.KeepFrames(true);
  MovableWindow w;
  w.SetBounds(10, 5, 40, 12, kFrameSingle);
  w.Draw();
  // The top left frame cell serves as a marker: it has to appear in each moving frame at the
  // position reported with that frame.
  const Cell corner = m.At(10, 5);
  for (KeyCode k : {kKeyCtrlF5, kKeyUp, kKeyUp, kKeyRight, kKeyEnter}) m.Key(k);
  m.Key('a');
  EXPECT_EQ(NextCode(w), kKeyCtrlF5);
  EXPECT_EQ(NextCode(w), 'a');
  std::vector<WindowMove> told;
  for (const ScriptedHost::Frame& f : m.host.KeptFrames()) {
    if (f.move.moving) {
      EXPECT_EQ(f.cells[static_cast<std::size_t>((f.move.y1 - 1) * 80 + f.move.x1 - 1)], corner)
          << "the frame shows the window where the display was told it is";
    }
    // Repeated reports are folded into one, so the list holds the changes of position and not the
    // number of frames.
    if (told.empty() || !(told.back() == f.move)) told.push_back(f.move);
  }
  // Not moving, then the starting place as the move begins, one entry for each arrow, and not
  // moving again after Enter.
  const std::vector<WindowMove> expected = {
      {}, {true, 10, 5, 40, 12}, {true, 10, 4, 40, 11}, {true, 10, 3, 40, 10}, {true, 11, 3, 41, 10}, {}};
  EXPECT_EQ(told, expected);

  // A drag tells the same.
  Drag(20, 3, {{20, 2}, {21, 1}});
  EXPECT_EQ(NextCode(w), kWindowMoved);
  // From (11, 3) the pointer moves one column right and two rows up, which brings the window to
  // the top row.
  EXPECT_EQ(BoundsOf(w), (Rect{12, 1, 42, 8}));
  EXPECT_FALSE(m.host.LastMove().moving);
  bool saw_row_one = false;
  for (const ScriptedHost::Frame& f : m.host.KeptFrames())
    saw_row_one = saw_row_one || (f.move == WindowMove{true, 12, 1, 42, 8});
  EXPECT_TRUE(saw_row_one);
}

TEST_F(MovableWindowTest, DragFollowsThePointerAndTellsTheOwner) {
  MovableWindow w;
  w.SetBounds(10, 5, 40, 12, kFrameSingle);
  w.Draw();
  Screen().WriteAt(1, 1, 0, "drag me");
  const std::vector<Cell> image = Cells(10, 5, 40, 12);
  Drag(25, 5, {{26, 5}, {27, 6}, {30, 9}});
  EXPECT_EQ(NextCode(w), kWindowMoved);
  // The pointer's total travel is 5 right and 4 down, and the window follows by the same amount.
  EXPECT_EQ(BoundsOf(w), (Rect{15, 9, 45, 16}));
  EXPECT_EQ(Cells(15, 9, 45, 16), image);
  EXPECT_TRUE(Mouse().PointerVisible());
}

TEST_F(MovableWindowTest, DragBeyondTheBottomStopsAndComesBackAtOnce) {
  MovableWindow w;
  w.SetBounds(10, 15, 40, 22, kFrameSingle);
  w.Draw();
  // Down row by row to row 20 (only 3 rows fit), then back up: the window follows at once,
  // 2 rows higher than the pointer would have put it.
  Drag(20, 15, {{20, 16}, {20, 17}, {20, 18}, {20, 19}, {20, 20}, {20, 19}, {22, 18}});
  EXPECT_EQ(NextCode(w), kWindowMoved);
  // The bottom edge stops the window at rows 18 to 25 although the pointer goes on to row 20. The
  // two steps back up count from there, giving row 16, not the 18 that the pointer's total travel
  // of 3 rows would give.
  EXPECT_EQ(BoundsOf(w), (Rect{12, 16, 42, 23}));
}

TEST_F(MovableWindowTest, KeyboardMoveAgainstTheLeftEdge) {
  MovableWindow w;
  w.SetBounds(1, 5, 30, 12, kFrameSingle);
  w.Draw();
  // The window already touches column 1, so both left keys are ignored, but the move goes on and
  // the up key still works.
  for (KeyCode k : {kKeyCtrlF5, kKeyLeft, kKeyUp, kKeyLeft, kKeyEnter}) m.Key(k);
  EXPECT_EQ(NextCode(w), kKeyCtrlF5);
  EXPECT_EQ(BoundsOf(w), (Rect{1, 4, 30, 11}));
}

TEST_F(MovableWindowTest, EscEndsAKeyboardMoveWhereTheWindowStands) {
  MovableWindow w;
  // No bounds are set, so the window has its default ones, (10, 5) to (70, 20); two steps right
  // make that 12 to 72.
  w.Draw();
  for (KeyCode k : {kKeyCtrlF5, kKeyRight, kKeyRight, kKeyEsc, static_cast<KeyCode>('a')})
    m.Key(k);
  EXPECT_EQ(NextCode(w), kKeyCtrlF5);
  EXPECT_EQ(BoundsOf(w), (Rect{12, 5, 72, 20}));
  // Keys after the move are the owner's again.
  EXPECT_EQ(NextCode(w), 'a');
}

TEST_F(MovableWindowTest, CloseSquareRemovesABracketStartsAnEmptyDrag) {
  const ScreenState before = Capture();
  MovableWindow w;
  w.Draw();
  const ScreenState drawn = Capture();
  // Column 12 is the bracket beside the close square. A press there starts a drag, and releasing
  // without movement still reports kWindowMoved, so that code does not prove that the position
  // changed.
  m.Click(12, 5);
  EXPECT_EQ(NextCode(w), kWindowMoved);
  EXPECT_EQ(BoundsOf(w), (Rect{10, 5, 70, 20}));
  EXPECT_EQ(Capture().cells, drawn.cells);
  m.Click(13, 5);
  EXPECT_EQ(NextCode(w), kWindowClosed);
  // The window has removed itself by the time the owner sees kWindowClosed.
  EXPECT_FALSE(w.IsDrawn());
  EXPECT_EQ(Capture(), before);
}

TEST_F(MovableWindowTest, ClicksOffTheTopRowAndOtherKeysPassThrough) {
  MovableWindow w;
  w.Draw();
  const ScreenState drawn = Capture();
  struct Case {
    KeyCode code;
    int column, row;
  };
  // With the window at columns 10 to 70, 9 and 71 lie just outside the top row and row 6 just
  // below it. The last two hit the top row, but with the wrong button or a key.
  const Case cases[] = {{kLeftClick, 9, 5}, {kLeftClick, 71, 5}, {kLeftClick, 30, 6},
                        {kRightClick, 30, 5}, {kKeyUp, 30, 5}};
  for (const Case& c : cases) {
    // Copies, because HandleEvent may write to its arguments and the original code is needed for
    // the comparison.
    KeyCode code = c.code;
    int column = c.column, row = c.row;
    w.HandleEvent(code, column, row);
    EXPECT_EQ(code, c.code);
  }
  EXPECT_EQ(Capture(), drawn);
}

TEST_F(MovableWindowTest, NotMovableIgnoresTheMoveKeyAndTheDrag) {
  MovableWindow w;
  // Switches off both ways to move; the codes must then reach the owner unchanged, the click as a
  // click and not as kWindowMoved.
  w.SetMovable(false);
  w.Draw();
  const ScreenState drawn = Capture();
  KeyCode code = kKeyCtrlF5;
  int column = 30, row = 5;
  w.HandleEvent(code, column, row);
  EXPECT_EQ(code, kKeyCtrlF5);
  code = kLeftClick;
  w.HandleEvent(code, column, row);
  EXPECT_EQ(code, kLeftClick);
  EXPECT_EQ(Capture(), drawn);
}

TEST_F(MovableWindowTest, TooLittleMemoryForAMoveBeepsTwiceAndStays) {
  MovableWindow w;
  w.Draw();
  const ScreenState drawn = Capture();
  // At two bytes a cell, 80 x 25 cells take exactly 4000 bytes, which leaves nothing for the
  // window's image of 61 x 16 cells, another 1952 bytes.
  Sys().SetFreeMemory(4000);  // not the whole screen and the image besides
  for (KeyCode k : {kKeyCtrlF5, kKeyLeft}) m.Key(k);
  // The refused move still hands Ctrl+F5 back unchanged, so the beeps are the only sign of the
  // failure.
  EXPECT_EQ(NextCode(w), kKeyCtrlF5);
  const auto& tones = m.host.Tones();
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_EQ(tones[0].hz, 800u);
  EXPECT_EQ(tones[1].hz, 600u);
  EXPECT_EQ(tones[2].hz, 0u);
  EXPECT_EQ(tones[1].at_ms - tones[0].at_ms, 150u);
  EXPECT_EQ(tones[2].at_ms - tones[1].at_ms, 100u);
  EXPECT_EQ(Capture(), drawn);
  // The arrow is not taken by a move.
  EXPECT_EQ(NextCode(w), kKeyLeft);

  Drag(30, 5, {{35, 8}});
  EXPECT_EQ(NextCode(w), kWindowMoved);
  // The refused drag beeps once more, adding three entries to the first three, yet it is reported
  // as kWindowMoved with the bounds unchanged.
  EXPECT_EQ(m.host.Tones().size(), 6u);
  EXPECT_EQ(BoundsOf(w), (Rect{10, 5, 70, 20}));
}

TEST_F(MovableWindowTest, MoveLimitsKeepTheWindowInside) {
  MovableWindow w;
  w.SetBounds(10, 5, 30, 10, kFrameSingle);
  w.SetMoveLimits(8, 4, 32, 12);
  w.Draw();
  // Only two of the three left keys fit before column 8, and two of the three down keys before the
  // bottom reaches row 12; the surplus keys are swallowed.
  for (KeyCode k : {kKeyCtrlF5, kKeyLeft, kKeyLeft, kKeyLeft, kKeyDown, kKeyDown, kKeyDown,
                    kKeyEnter})
    m.Key(k);
  NextCode(w);
  EXPECT_EQ(BoundsOf(w), (Rect{8, 7, 28, 12}));
}

TEST_F(MovableWindowTest, MoveKeyOnAWindowNotDrawnDoesNothing) {
  const ScreenState before = Capture();
  MovableWindow w;
  KeyCode code = kKeyCtrlF5;
  int column = 1, row = 1;
  // Nothing is queued, so a move loop started here would wait for input and fail the test through
  // the exhausted script.
  w.HandleEvent(code, column, row);
  EXPECT_EQ(code, kKeyCtrlF5);
  EXPECT_EQ(Capture(), before);
  EXPECT_TRUE(m.host.ScriptEmpty());
}

TEST(MovableWindowWithoutMouseTest, KeyboardMoveReachesTheLastRowOfA43RowScreen) {
  // Needs its own machine, since the fixture's has 25 rows and a mouse; the modules are started in
  // the same order as there.
  test::ScriptedMachine m(43, DisplayProfile::VgaColour(), /*mouse=*/false);
  StartDisplay();
  StartKeyboard();
  StartScreen();
  StartWindows();
  FillVaried();
  const std::vector<Cell> background(Sys().TextBuffer(), Sys().TextBuffer() + 80 * 43);
  MovableWindow w;
  w.SetBounds(10, 35, 40, 42, kFrameSingle);
  w.Draw();
  EXPECT_FALSE(Mouse().PointerVisible());
  // The bottom edge starts at row 42, so the first down key reaches row 43, the last, and the
  // second has no effect.
  for (KeyCode k : {kKeyCtrlF5, kKeyDown, kKeyDown, kKeyEnter}) m.Key(k);
  Keys().WaitForInput();
  KeyCode code = Keys().LastCode();
  // A cell outside the window: the move key works wherever the pointer is said to be.
  int column = 1, row = 1;
  w.HandleEvent(code, column, row);
  EXPECT_EQ(code, kKeyCtrlF5);
  EXPECT_EQ(BoundsOf(w), (Rect{10, 36, 40, 43}));
  w.Remove();
  EXPECT_EQ(std::vector<Cell>(Sys().TextBuffer(), Sys().TextBuffer() + 80 * 43), background);
}

TEST(TwoToneBeepTest, SoundsEightHundredThenSixHundredThenSilence) {
  test::ScriptedMachine m;
  TwoToneBeep();
  const auto& tones = m.host.Tones();
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_EQ(tones[0].hz, 800u);
  EXPECT_EQ(tones[1].hz, 600u);
  // The times are relative to the first tone, so 800 Hz lasts 150 ms and 600 Hz lasts 100 ms
  // before the 0 Hz entry ends the sound.
  EXPECT_EQ(tones[1].at_ms, tones[0].at_ms + 150);
  EXPECT_EQ(tones[2].hz, 0u);
  EXPECT_EQ(tones[2].at_ms, tones[1].at_ms + 100);
}

}  // namespace
}  // namespace zentrel
