/*
 * Runs windows against a scripted machine and checks the screen cell by cell, so drawing, closing
 * and memory failure are tested without real hardware. A typical test captures the screen, draws a
 * window, acts on it, removes it and compares a second capture with the first. The screen, mouse,
 * keys and colours are reached through program-wide accessors, so a window and its test work on
 * the same state. The last test needs no window and checks the error exit directly.
 */
#include "windows/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/key_input.h"
#include "input/keyboard_module.h"
#include "input/mouse_device.h"
#include "screen/colour_scheme.h"
#include "screen/display_module.h"
#include "screen/screen_module.h"
#include "screen/screen_writer.h"
#include "support/scripted_machine.h"
#include "windows/window_test_support.h"
#include "windows/window_error.h"
#include "windows/window_module.h"

namespace zentrel {
namespace {

using test::Capture;
using test::FillVaried;
using test::ScreenState;

// Members are built before the constructor body runs, so the machine is in place when the Start
// calls use it. The varied fill comes last, after start-up has finished with the screen, and gives
// the restore checks a background where a misplaced cell shows up.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    StartDisplay();
    StartKeyboard();
    StartScreen();
    StartWindows();
    FillVaried();
  }
  test::ScriptedMachine m;
};

TEST_F(WindowTest, NewWindowTakesTheSchemeColoursAndDrawsItsFrameAndCloseIcon) {
  Window w;
  w.SetTitle("Files");
  w.Draw();
  const uint8_t border = Colours().WindowBorder();
  EXPECT_EQ(m.At(10, 5), (Cell{218, border}));
  EXPECT_EQ(m.At(70, 20), (Cell{217, border}));
  EXPECT_EQ(m.Text(5, 12, 14), "[\xFE]");
  EXPECT_EQ(m.AttrAt(12, 5), border);
  EXPECT_EQ(m.AttrAt(13, 5), Colours().WindowIcon());
  EXPECT_EQ(m.AttrAt(14, 5), border);
  EXPECT_EQ(m.At(40, 12), (Cell{' ', Colours().WindowBody()}));
  // The title stays clear of the icon, centred on the top edge.
  EXPECT_NE(m.Text(5).find("Files"), std::string::npos);
  // find counts from 0 and AttrAt from 1, hence the + 1.
  EXPECT_EQ(m.AttrAt(static_cast<int>(m.Text(5).find("Files")) + 1, 5), Colours().WindowTitle());
  // Shadow: row 21 from column 12 to 72 and columns 71-72 of rows 6-20 keep their characters.
  EXPECT_EQ(m.AttrAt(12, 21), 7);
  EXPECT_EQ(m.AttrAt(72, 21), 7);
  EXPECT_EQ(m.AttrAt(71, 6), 7);
  // The shadow is set in by two columns: the window starts at column 10, the shadow row at 12, so
  // column 11 must keep its background attribute.
  EXPECT_NE(m.AttrAt(11, 21), 7);
  EXPECT_TRUE(w.IsDrawn());
}

// The outer rectangle is 10,5 to 70,20 for every case, so the expected cell shows how much the
// frame takes: one cell for a line frame, three rows for the title bar, nothing for the blank
// frame.
struct InteriorCase {
  FrameStyle style;
  int column, row;  // where interior (1, 1) lands
};

TEST_F(WindowTest, OwnerWritesInInteriorCoordinates) {
  const InteriorCase cases[] = {{kFrameSingle, 11, 6},   {kFrameDouble, 11, 6},
                                {kFrameTitleBar, 11, 8}, {kFrameBlank, 10, 5},
                                {FrameOfCharacter(177), 11, 6}};
  for (const InteriorCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    Window w;
    w.SetBounds(10, 5, 70, 20, c.style);
    w.Draw();
    Screen().WriteAt(1, 1, 0x1E, "A");
    EXPECT_EQ(m.At(c.column, c.row), (Cell{'A', 0x1E}));
    w.Remove();
  }
}

TEST_F(WindowTest, TitleBarStyleShowsTheSquareAlone) {
  Window w;
  w.SetBounds(10, 5, 70, 20, kFrameTitleBar);
  w.Draw();
  EXPECT_EQ(m.At(13, 5), (Cell{254, Colours().WindowIcon()}));
  EXPECT_EQ(m.At(12, 5), (Cell{223, Colours().WindowBorder()}));
  EXPECT_EQ(m.At(14, 5), (Cell{223, Colours().WindowBorder()}));
}

TEST_F(WindowTest, StackedWindowsTouchingTheEdgesRestoreEverything) {
  // Clip, cursor position and shape get unusual values before the capture, so a Remove that merely
  // reset them to defaults would not match it.
  Screen().SetClip(3, 2, 78, 24);
  Screen().GotoXY(7, 9);
  Screen().SetCursorShape(6, 7);
  const ScreenState before = Capture();
  ASSERT_FALSE(before.pointer_visible);

  Window lower;
  lower.SetBounds(5, 3, 60, 18, kFrameDouble);
  lower.Draw();
  // The pointer was hidden before, so Draw itself has shown it; the final comparison requires
  // Remove to hide it again.
  EXPECT_TRUE(Mouse().PointerVisible());
  Screen().WriteAt(2, 2, 0, "inside the lower one");
  Screen().GotoXY(4, 4);
  Screen().SetCursorShape(13, 14);
  const ScreenState with_lower = Capture();

  Window corner;  // touches the right and bottom edges: its shadow is cut off
  corner.SetBounds(50, 15, 80, 25, kFrameSingle);
  corner.SetTitle("Corner");
  corner.Draw();
  Screen().ClearScreen(0x70, 'x');
  // Windows come down in reverse order. The cells saved by the upper one include part of the lower
  // one, so removing the lower one first would bring that part back later.
  corner.Remove();
  EXPECT_EQ(Capture(), with_lower);

  lower.Remove();
  EXPECT_EQ(Capture(), before) << m.Dump();
  EXPECT_FALSE(lower.IsDrawn());
}

TEST_F(WindowTest, PointerShownBeforeDrawStaysShownAfterRemove) {
  Mouse().ShowPointer();
  const ScreenState before = Capture();
  Window w;
  w.Draw();
  w.Remove();
  EXPECT_EQ(Capture(), before);
}

TEST_F(WindowTest, ClickOnTheCloseSquareRemovesTheWindow) {
  const ScreenState before = Capture();
  Window w;
  w.Draw();
  m.Click(13, 5);
  // The scripted click becomes a key code only once input is read; code and position are then
  // copied into locals because HandleEvent takes references and may rewrite them.
  Keys().WaitForInput();
  KeyCode code = Keys().LastCode();
  int column = Keys().LastMouseColumn(), row = Keys().LastMouseRow();
  ASSERT_EQ(code, kLeftClick);
  w.HandleEvent(code, column, row);
  EXPECT_EQ(code, kWindowClosed);
  EXPECT_FALSE(w.IsDrawn());
  EXPECT_EQ(Capture(), before);
}

TEST_F(WindowTest, OtherClicksAndKeysPassThrough) {
  struct Case {
    KeyCode code;
    int column, row;
  };
  // Three left clicks land just beside or below the square at 13,5. The other three sit exactly on
  // it but carry a different code, so both position and code have to match.
  const Case cases[] = {{kLeftClick, 12, 5},  {kLeftClick, 14, 5}, {kLeftClick, 13, 6},
                        {kRightClick, 13, 5}, {kLeftDoubleClick, 13, 5}, {kKeyEsc, 13, 5}};
  Window w;
  w.Draw();
  const ScreenState drawn = Capture();
  for (const Case& c : cases) {
    KeyCode code = c.code;
    int column = c.column, row = c.row;
    w.HandleEvent(code, column, row);
    EXPECT_EQ(code, c.code) << c.column << "," << c.row;
    EXPECT_EQ(Capture(), drawn);
  }
}

TEST_F(WindowTest, CloseCellWorksWithoutAVisibleIconButNotWhenNotClosable) {
  Window blank;
  blank.SetBounds(10, 5, 70, 20, kFrameBlank);
  blank.Draw();
  KeyCode code = kLeftClick;
  int column = 13, row = 5;
  blank.HandleEvent(code, column, row);
  EXPECT_EQ(code, kWindowClosed);

  Window fixed;
  fixed.SetClosable(false);
  fixed.Draw();
  EXPECT_EQ(m.At(13, 5), (Cell{196, Colours().WindowBorder()}));  // no icon on the edge
  // The first window turned code into kWindowClosed, so the click is set up again; column and row
  // still name the close cell.
  code = kLeftClick;
  fixed.HandleEvent(code, column, row);
  EXPECT_EQ(code, kLeftClick);
  EXPECT_TRUE(fixed.IsDrawn());
}

TEST_F(WindowTest, DestroyRestoresUnlessToldNotTo) {
  const ScreenState before = Capture();
  { Window w; w.Draw(); }
  EXPECT_EQ(Capture(), before);

  std::vector<Cell> image;
  {
    Window w;
    w.SetRestoreOnDestroy(false);
    w.Draw();
    image = Capture().cells;
  }
  EXPECT_EQ(Capture().cells, image);
  // The corner character proves that the image held the window, so the comparison above is not
  // between two bare screens.
  EXPECT_EQ(m.At(10, 5).ch, 218);
}

TEST_F(WindowTest, SetColoursKeepsWhatIsGivenAsZero) {
  Window w;
  // A zero means "keep the current colour": the border changes, while icon and body stay with the
  // scheme.
  w.SetColours(0x1F, 0, 0x1E, 0);
  w.Draw();
  EXPECT_EQ(m.AttrAt(10, 5), 0x1F);
  EXPECT_EQ(m.AttrAt(13, 5), Colours().WindowIcon());
  EXPECT_EQ(m.AttrAt(40, 12), Colours().WindowBody());
  EXPECT_EQ(w.BodyAttr(), Colours().WindowBody());
}

TEST_F(WindowTest, BoundsReadBack) {
  Window w;
  int x1, y1, x2, y2;
  FrameStyle style;
  w.GetBounds(x1, y1, x2, y2, style);
  EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{10, 5, 70, 20}));
  EXPECT_EQ(style, kFrameSingle);
  w.SetBounds(2, 3, 40, 9, kFrameDoubleTop);
  w.GetBounds(x1, y1, x2, y2, style);
  EXPECT_EQ((std::vector<int>{x1, y1, x2, y2}), (std::vector<int>{2, 3, 40, 9}));
  EXPECT_EQ(style, kFrameDoubleTop);
  EXPECT_EQ(w.X1(), 2);
  EXPECT_EQ(w.Y1(), 3);
  EXPECT_EQ(w.Frame(), kFrameDoubleTop);
}

TEST_F(WindowTest, RemoveOfAWindowNotDrawnChangesNothing) {
  const ScreenState before = Capture();
  Window w;
  w.Remove();
  EXPECT_EQ(Capture(), before);
}

TEST_F(WindowTest, TooLittleMemoryForTheSavedCellsEndsTheProgram) {
  const ScreenState before = Capture();
  Window w;  // 63 x 17 covered cells: 2142 bytes
  // The window is 61 x 16 and its shadow adds two columns and one row, giving 63 x 17 = 1071 cells
  // of two bytes. One byte less than 2142 must be refused.
  Sys().SetFreeMemory(2141);
  // The scripted machine throws ScriptedExit where the program would end, which lets the test go
  // on and look at the message and status. Reaching FAIL means that Draw carried on without its
  // memory.
  try {
    w.Draw();
    FAIL() << "Draw returned";
  } catch (const ScriptedExit& e) {
    EXPECT_EQ(e.status, 0);
  }
  EXPECT_EQ(Sys().ConsoleText(), "DerIZI error: Not enough memory to create window\n");
  EXPECT_EQ(Capture().pointer_visible, before.pointer_visible);
}

TEST_F(WindowTest, ExactlyEnoughMemoryIsEnough) {
  Window w;
  Sys().SetFreeMemory(2142);
  w.Draw();
  EXPECT_TRUE(w.IsDrawn());
  // Draw takes the whole 2142 bytes, and Remove must give all of them back.
  EXPECT_EQ(Sys().MaxAvail(), 0u);
  w.Remove();
  EXPECT_EQ(Sys().MaxAvail(), 2142u);
}

TEST(WindowErrorTest, WritesTheLineOfItsCodeAndEndsWithStatusZero) {
  // Codes 0 and 4 lie just outside the known range of 1 to 3 and share the fallback text.
  const std::pair<int, std::string> cases[] = {
      {1, "Not enough memory to create window"},
      {2, "Invalid window dimensions"},
      {3, "Not enough memory to create ZozidUre"},
      {0, "Unknown Error"},
      {4, "Unknown Error"}};
  for (const auto& [code, message] : cases) {
    // A new machine for each case keeps console text from one case out of the next.
    test::ScriptedMachine m;
    // Starts at a value no case expects, so a WindowError that returned normally would fail the
    // status check.
    int status = -1;
    try {
      WindowError(code);
    } catch (const ScriptedExit& e) {
      status = e.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Sys().ConsoleText(), "DerIZI error: " + message + "\n");
  }
}

}  // namespace
}  // namespace zentrel
