/*
 * Checks MouseDevice against an emulated driver: presence and buttons, pointer visibility, the
 * change between pixels and character cells counted from 1, and the press and release counts. The
 * platform is set up and StartKeyboard called before Mouse() is used. MouseDevice keeps its own
 * record of whether the pointer shows, and some tests compare it with the driver's state, read
 * through Sys().
 */
#include "input/mouse_device.h"

#include <gtest/gtest.h>

#include "input/keyboard_module.h"
#include "support/scripted_machine.h"

namespace zentrel {
namespace {

TEST(MouseDevice, WithoutADriverEverythingIsNeutral) {
  test::ScriptedMachine m(25, DisplayProfile::VgaColour(), /*mouse=*/false);
  StartKeyboard();
  MouseDevice& mouse = Mouse();
  EXPECT_FALSE(mouse.Present());
  EXPECT_EQ(mouse.ButtonCount(), 0);
  EXPECT_EQ(mouse.ServiceEntry(), 0);

  // Each variable starts with a value other than the expected one, so an output that is not
  // written fails the test.
  bool left = true, middle = true, right = true;
  int column = 7, row = 9;
  mouse.ReadState(left, middle, right, column, row);
  EXPECT_FALSE(left || middle || right);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(row, 1);

  // Set again because ReadState has just put 1,1 here, which would hide whether GetPosition writes
  // anything.
  column = 7, row = 9;
  mouse.GetPosition(column, row);
  EXPECT_EQ(column, 7);  // left as they were
  EXPECT_EQ(row, 9);

  // Has no effect without a driver, so PointerIn is false even for the whole screen.
  mouse.ShowPointer();
  EXPECT_FALSE(mouse.PointerVisible());
  EXPECT_FALSE(mouse.PointerIn(1, 1, 80, 25));
  mouse.MovePointer(40, 13);
  EXPECT_EQ(mouse.PressInfo(0, column, row), 0);
  EXPECT_EQ(mouse.ReleaseInfo(0, column, row), 0);
}

TEST(MouseDevice, StartsPresentWithTheDriversButtonsAndThePointerHidden) {
  for (int buttons : {2, 3}) {
    ScriptedHost host;
    // The button count is set before the Platform is built and the keyboard started.
    host.SetMouse(true, buttons);
    MemoryFileSystem files;
    Platform platform(host, files);
    InstallPlatform(&platform);
    StartKeyboard();
    EXPECT_TRUE(Mouse().Present());
    EXPECT_EQ(Mouse().ButtonCount(), buttons);
    EXPECT_EQ(Mouse().ServiceEntry(), 0x33);
    EXPECT_FALSE(Mouse().PointerVisible());
    EXPECT_FALSE(Sys().MousePointerShown());
    // Done in each pass, while platform still exists; otherwise the installed pointer would refer
    // to a destroyed object.
    InstallPlatform(nullptr);
  }
}

TEST(MouseDevice, ShowAndHideCallTheDriverOnlyOnAChange) {
  test::ScriptedMachine m;
  StartKeyboard();
  Mouse().HidePointer();  // already hidden: the driver is not told
  Mouse().ShowPointer();
  EXPECT_TRUE(Sys().MousePointerShown());
  // The driver counts shows and hides, so a repeated call has to stop in MouseDevice: two hides
  // passed on would need two shows to undo.
  Mouse().ShowPointer();
  Mouse().HidePointer();
  Mouse().HidePointer();
  EXPECT_FALSE(Sys().MousePointerShown());
  EXPECT_FALSE(Mouse().PointerVisible());
  // Each extra hide would have left the driver one show short.
  Mouse().ShowPointer();
  EXPECT_TRUE(Sys().MousePointerShown());
  EXPECT_TRUE(Mouse().PointerVisible());
}

TEST(MouseDevice, MovePointerThenGetPositionGivesTheSameCell) {
  test::ScriptedMachine m;
  StartKeyboard();
  int column = 0, row = 0;
  Mouse().MovePointer(40, 13);
  Mouse().GetPosition(column, row);
  EXPECT_EQ(column, 40);
  EXPECT_EQ(row, 13);
}

TEST(MouseDevice, PixelsAreEightToACell) {
  test::ScriptedMachine m;
  StartKeyboard();
  struct Case {
    int x, y, column, row;
  };
  // The cell is the pixel divided by 8 without remainder, plus 1: 319 / 8 is 39, giving column 40,
  // and 103 / 8 is 12, giving row 13. Pixel 7 is the last of cell 1 and pixel 8 the first of cell
  // 2.
  for (const Case& c : {Case{0, 0, 1, 1}, Case{7, 8, 1, 2}, Case{639, 199, 80, 25},
                        Case{319, 103, 40, 13}}) {
    Sys().MouseSetPosition(c.x, c.y);
    int column = 0, row = 0;
    Mouse().GetPosition(column, row);
    EXPECT_EQ(column, c.column) << c.x;
    EXPECT_EQ(row, c.row) << c.y;
  }
}

TEST(MouseDevice, PointerInNeedsAVisiblePointerInsideTheInclusiveBounds) {
  test::ScriptedMachine m;
  StartKeyboard();
  Mouse().MovePointer(10, 5);
  EXPECT_FALSE(Mouse().PointerIn(1, 1, 80, 25));  // hidden
  Mouse().ShowPointer();
  struct Case {
    int x1, y1, x2, y2;
    bool in;
  };
  // In the first three cases the pointer at 10,5 lies on a corner of the area, which counts as
  // inside. Each of the others misses it by one cell on one side.
  for (const Case& c : {Case{10, 5, 10, 5, true}, Case{1, 1, 10, 5, true}, Case{10, 5, 80, 25, true},
                        Case{11, 1, 80, 25, false}, Case{1, 6, 80, 25, false},
                        Case{1, 1, 9, 25, false}, Case{1, 1, 80, 4, false}}) {
    EXPECT_EQ(Mouse().PointerIn(c.x1, c.y1, c.x2, c.y2), c.in)
        << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
  }
}

TEST(MouseDevice, ReadStateGivesTheButtonsAndTheCell) {
  test::ScriptedMachine m;
  StartKeyboard();
  // Puts the report at time 0, so the state can be read at once without letting time pass.
  m.at_ms = 0;
  m.Mouse(kRightButton | kMiddleButton, 12, 7);
  bool left = true, middle = false, right = false;
  int column = 0, row = 0;
  Mouse().ReadState(left, middle, right, column, row);
  EXPECT_FALSE(left);
  EXPECT_TRUE(middle);
  EXPECT_TRUE(right);
  EXPECT_EQ(column, 12);
  EXPECT_EQ(row, 7);
}

TEST(MouseDevice, PressAndReleaseCountsAreClearedByReadingThem) {
  test::ScriptedMachine m;
  StartKeyboard();
  m.at_ms = 0;
  // Spaces the four reports 10 ms apart, so the Delay of 100 carries the clock past all of them
  // before the counts are read.
  m.gap_ms = 10;
  m.Mouse(kLeftButton, 3, 4);
  m.Mouse(0, 3, 4);
  m.Mouse(kLeftButton, 3, 4);
  m.Mouse(0, 6, 8);
  Sys().Delay(100);
  int column = 0, row = 0;
  EXPECT_EQ(Mouse().PressInfo(0, column, row), 2);
  // The position belongs to the last press, not to where the pointer is now, which is 6,8.
  EXPECT_EQ(column, 3);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(Mouse().PressInfo(0, column, row), 0);
  EXPECT_EQ(Mouse().ReleaseInfo(0, column, row), 2);
  EXPECT_EQ(column, 6);
  EXPECT_EQ(row, 8);
  EXPECT_EQ(Mouse().ReleaseInfo(0, column, row), 0);
  // Counts are kept for each button separately, and button 1 was not used.
  EXPECT_EQ(Mouse().ReleaseInfo(1, column, row), 0);
}

}  // namespace
}  // namespace zentrel
