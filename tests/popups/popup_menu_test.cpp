#include "popups/popup_menu.h"

#include <gtest/gtest.h>

#include "popups/popups_fixture.h"
#include "screen/colour_scheme.h"

namespace zentrel {
namespace {

using test::PopupsTest;

// The main menu of the program: a blank row, four entries, a blank row, the last entry.
void AddMainItems(PopupMenu& menu) {
  for (const char* text : {"", " ~Z~entrel Start / End ", " ~D~irectories / path ", " ~E~rrorlevels ",
                           " ~B~BS specifics ", "", " ~Q~uit setup "})
    menu.AppendItem(text);
  const char keys[] = {0, 'Z', 'D', 'E', 'B', 0, 'Q'};
  for (int i = 0; i < 7; ++i)
    if (keys[i]) menu.SetItemKey(i + 1, static_cast<KeyCode>(keys[i]));
  menu.SetFrameAndTitle(kFrameTitleBar, " Zentrel v3.04 Setup Menu ");
}

class PopupMenuTest : public PopupsTest {
 protected:
  // Style 6, widest item 21: 27 columns wide (26 to 52), 11 rows (7 to 17); item n on
  // row 9 + n, its text from column 29.
  static constexpr int kX1 = 26, kY1 = 7;
  static int RowOf(int item) { return 9 + item; }
  uint8_t TextAttr(int item) const { return m.AttrAt(29, RowOf(item)); }
};

TEST_F(PopupMenuTest, CentresItselfAndHighlightsTheFirstSelectableItem) {
  PopupMenu menu;
  AddMainItems(menu);
  menu.SetCurrentItem(1);  // a blank row
  m.Key(kKeyEnter);
  EXPECT_EQ(menu.Run(), 2);
  EXPECT_EQ(m.CharAt(kX1, kY1), 223);  // the title bar's top edge
  EXPECT_EQ(m.Text(8, 26, 52).find("Zentrel v3.04 Setup Menu"), 1u);
  EXPECT_EQ(m.Text(RowOf(2), 29, 47), " Zentrel Start / En");
  EXPECT_EQ(TextAttr(2), Colours().MenuHighlightText());
  EXPECT_EQ(m.AttrAt(30, RowOf(2)), Colours().MenuHighlightHot());
  EXPECT_EQ(TextAttr(3), Colours().MenuText());
  EXPECT_EQ(m.AttrAt(30, RowOf(3)), Colours().MenuHot());
}

TEST_F(PopupMenuTest, MovementsWrapOverBlankRowsAndSeparators) {
  struct Case {
    std::vector<KeyCode> keys;
    int chosen;
  };
  const Case cases[] = {
      {{kKeyUp, kKeyEnter}, 7},            // from the first selectable item to the last
      {{kKeyDown, kKeyEnter}, 3},
      {{kKeyEnd, kKeyDown, kKeyEnter}, 2},  // down from the last wraps to the first
      {{kKeyEnd, kKeyHome, kKeyEnter}, 2},
      {{kKeyDown, kKeyDown, kKeyDown, kKeyDown, kKeyEnter}, 7},
  };
  for (const Case& c : cases) {
    PopupMenu menu;
    AddMainItems(menu);
    for (KeyCode k : c.keys) m.Key(k);
    EXPECT_EQ(menu.Run(), c.chosen);
  }
}

TEST_F(PopupMenuTest, WithOneSelectableItemUpAndDownStayOnIt) {
  PopupMenu menu;
  menu.AppendItem("-");
  menu.AppendItem(" only ");
  menu.AppendItem("=");
  menu.SetFrameAndTitle(kFrameSingle, "");
  m.Key(kKeyUp);
  m.Key(kKeyDown);
  m.Key(kKeyEnter);
  EXPECT_EQ(menu.Run(), 2);
}

TEST_F(PopupMenuTest, HotKeysChooseAtOnceInEitherCase) {
  for (KeyCode key : {KeyCode('q'), KeyCode('Q')}) {
    PopupMenu menu;
    AddMainItems(menu);
    m.Key('x');  // no item's key: nothing
    m.Key(key);
    EXPECT_EQ(menu.Run(), 7);
    EXPECT_EQ(menu.ActiveItem(), 7);
  }
}

TEST_F(PopupMenuTest, EscAndTheCloseSquareLeaveWithoutAChoice) {
  const std::vector<Cell> before = Cells();
  {
    PopupMenu menu;
    AddMainItems(menu);
    m.Key(kKeyEsc);
    EXPECT_EQ(menu.Run(), 0);
    EXPECT_NE(Cells(), before);  // Run leaves the menu drawn
  }
  EXPECT_EQ(Cells(), before);  // destroying it restores the screen
  {
    PopupMenu menu;
    AddMainItems(menu);
    m.Click(kX1 + 3, kY1);
    EXPECT_EQ(menu.Run(), 0);
    EXPECT_EQ(Cells(), before);  // the click took the window away at once
  }
  EXPECT_EQ(Cells(), before);
}

TEST_F(PopupMenuTest, ClicksOutsideTheItemsDoNothing) {
  PopupMenu menu;
  AddMainItems(menu);
  m.Click(kX1, RowOf(3));       // the frame column
  m.Click(40, 8);               // the title row
  m.Click(40, RowOf(1));        // a blank row
  m.Click(5, 5);                // outside the menu
  m.Click(kX1 + 2, kY1);        // the bracket beside the close square
  m.Key(kKeyEnter);
  EXPECT_EQ(menu.Run(), 2);
}

TEST_F(PopupMenuTest, PressDragAndReleaseChoosesTheLastItemPassedOver) {
  PopupMenu menu;
  AddMainItems(menu);
  m.Mouse(kLeftButton, 35, RowOf(3));
  m.Mouse(kLeftButton, 35, RowOf(4));
  m.Mouse(kLeftButton, 35, RowOf(5));
  m.Mouse(kLeftButton, 70, 24);  // off the menu: the highlight stays on entry 5
  m.Mouse(0, 70, 24);
  EXPECT_EQ(menu.Run(), 5);
}

TEST_F(PopupMenuTest, HelpKeyBeepsAndTheMenuGoesOn) {
  PopupMenu menu;
  AddMainItems(menu);
  m.Key(kKeyF1);
  m.Key(kKeyEnter);
  EXPECT_EQ(menu.Run(), 2);
  ASSERT_EQ(m.host.Tones().size(), 2u);
  EXPECT_EQ(m.host.Tones()[0].hz, 2000u);
  EXPECT_EQ(m.host.Tones()[1].hz, 0u);
  EXPECT_EQ(m.host.Tones()[1].at_ms - m.host.Tones()[0].at_ms, 100u);
}

TEST_F(PopupMenuTest, SeparatorsFollowTheFrameAndStayBlankInATitleBarMenu) {
  {
    PopupMenu menu;
    menu.AppendItem(" one ");
    menu.AppendItem("-");
    menu.AppendItem(" two ");
    menu.AppendItem("=");
    menu.AppendItem(" three ");
    menu.SetFrameAndTitle(kFrameDouble, "");
    menu.Show(10, 5);
    // Width 7 + 4 + 2 = 13: columns 10 to 22; item n on row 5 + n.
    EXPECT_EQ(m.CharAt(10, 7), 195);
    EXPECT_EQ(m.CharAt(11, 7), 205);  // the line of a double frame
    EXPECT_EQ(m.CharAt(22, 7), 180);
    EXPECT_EQ(m.CharAt(10, 9), 198);
    EXPECT_EQ(m.CharAt(22, 9), 181);
    EXPECT_EQ(m.AttrAt(10, 7), Colours().MenuBorder());
  }
  {
    PopupMenu menu;
    menu.AppendItem(" one ");
    menu.AppendItem("-");
    menu.SetFrameAndTitle(kFrameTitleBar, "T");
    menu.Show(10, 5);
    EXPECT_EQ(m.Text(10, 11, 20), std::string(10, ' '));  // interior row of item 2
  }
}

TEST_F(PopupMenuTest, ScreenEdgesMoveAnExplicitPositionBackOn) {
  PopupMenu menu;
  menu.AppendItem(" item ");
  menu.SetFrameAndTitle(kFrameSingle, "");
  menu.Show(78, 24);  // 12 x 3 would pass the right and bottom edges
  int x1, y1, x2, y2;
  FrameStyle style;
  menu.MenuWindow().GetBounds(x1, y1, x2, y2, style);
  EXPECT_EQ(x1, 80 - 12);  // screen width less the menu's: the last column stays free
  EXPECT_EQ(y1, 25 - 3);
  EXPECT_EQ(x2, 79);
}

class MonochromeMenuTest : public PopupsTest {
 protected:
  MonochromeMenuTest() : PopupsTest(DisplayProfile::VgaMono()) {}
};

TEST_F(MonochromeMenuTest, MarkersFrameTheHighlightedItemAndWidenTheMenu) {
  PopupMenu menu;
  AddMainItems(menu);
  m.Key(kKeyDown);
  m.Key(kKeyEnter);
  EXPECT_EQ(menu.Run(), 3);
  // Two columns wider (29): columns 25 to 53; each item row starts with the marker cell.
  EXPECT_EQ(m.CharAt(53, 7), 223);
  EXPECT_EQ(m.CharAt(28, 12), 16);  // ► before the highlighted entry 3
  EXPECT_EQ(m.Text(12, 29, 49), " Directories / path \x11");
  EXPECT_EQ(m.CharAt(28, 11), ' ');  // a space before the others
}

}  // namespace
}  // namespace zentrel
