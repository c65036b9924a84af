/*
 * Checks a button's extent, its drawn cells with their shadow, its cursor and the result it gives
 * a running form. The drawing tests call Draw directly and read characters and attributes back
 * from the scripted machine. The ButtonRun tests queue keys and clicks first and then call
 * Form::Run, which takes them in that order until one ends the run.
 */
#include "forms/button_item.h"

#include <gtest/gtest.h>

#include "forms/form.h"
#include "forms/form_style.h"
#include "forms/hot_key_item.h"
#include "forms_test_support.h"

namespace zentrel {
namespace {

using test::FormBaseTest;

TEST_F(FormBaseTest, ButtonSpansItsCaptionWithoutMarkers) {
  // The caption has 8 characters, but its two markers take no cell, so 6 cells from column 10 end
  // at column 15.
  ButtonItem ok(10, 5, "  ~O~K  ", kFormFinish);
  EXPECT_EQ(ok.X1(), 10);
  EXPECT_EQ(ok.X2(), 15);
  EXPECT_EQ(ok.Y1(), 5);
  EXPECT_EQ(ok.Y2(), 5);
  // A caption of 30 characters is cut to 25, and the extent follows the cut text.
  ButtonItem long_one(1, 1, std::string(30, 'x'), kFormFinish);
  EXPECT_EQ(long_one.Caption().size(), 25u);
  EXPECT_EQ(long_one.X2(), 25);
}

TEST_F(FormBaseTest, ButtonDrawsCaptionAndShadow) {
  Screen().FillRect(1, 1, 80, 10, 0x17, '.');
  ButtonItem ok(10, 5, "  ~O~K  ", kFormFinish);
  struct Case {
    DisplayMode mode;
    uint8_t text, hot;
  } cases[] = {{kNormal, 32, 46}, {kFocused, 47, 46}, {kNotSelectable, 71, 71}};
  for (const Case& c : cases) {
    ok.Draw(c.mode);
    EXPECT_EQ(m.Text(5, 9, 17), ".  OK  \xDC.");
    // Column 12 is left out because it holds the hot letter O.
    for (int x : {10, 11, 13, 14, 15}) EXPECT_EQ(m.AttrAt(x, 5), c.text) << x;
    EXPECT_EQ(m.AttrAt(12, 5), c.hot);
    // The shadow keeps the blue background under it, in black.
    EXPECT_EQ(m.Text(6, 10, 17), ".\xDF\xDF\xDF\xDF\xDF\xDF.");
    // The lower shadow is shifted one column to the right, 11 to 16, so columns 10 and 17 of row 6
    // keep 0x17.
    for (int x = 11; x <= 16; ++x) EXPECT_EQ(m.AttrAt(x, 6), 0x10) << x;
    EXPECT_EQ(m.AttrAt(16, 5), 0x10);
    EXPECT_EQ(m.AttrAt(10, 6), 0x17);
    EXPECT_EQ(m.AttrAt(17, 6), 0x17);
  }
}

TEST_F(FormBaseTest, FocusedButtonHasTheCursorInItsMiddle) {
  ButtonItem ok(10, 5, "  ~O~K  ", kFormFinish);
  ok.Draw(kFocused);
  int column = 0, row = 0;
  uint8_t start = 0, end = 0;
  Sys().GetCursor(column, row, start, end);
  // Columns 10 to 15 have two middle cells; the cursor goes to the left one.
  EXPECT_EQ(column, 12);
  EXPECT_EQ(row, 5);
}

TEST(ButtonItemTest, MonochromeShadowIsDarkGrey) {
  test::ScriptedMachine m(25, DisplayProfile::VgaMono());
  test::StartFormsToolkit();
  Screen().FillRect(1, 1, 80, 10, 0x70, ' ');
  ButtonItem ok(10, 5, "  ~O~K  ", kFormFinish);
  ok.Draw(kNormal);
  // The background 7 of 0x70 stays and the foreground becomes 8.
  EXPECT_EQ(m.AttrAt(11, 6), 0x78);
  EXPECT_EQ(m.AttrAt(16, 5), 0x78);
  EXPECT_EQ(m.AttrAt(10, 5), 7);
  EXPECT_EQ(m.AttrAt(12, 5), 15);
}

// Two buttons on row 10 and the default keys, as in a prompt box.
class ButtonRun : public FormBaseTest {
 protected:
  ButtonRun() {
    ok.SetHotKey('O');
    other.SetHotKey('C');
    form.Add(ok);
    form.Add(other);
    form.Add(keys);
  }
  ButtonItem ok{10, 10, "  ~O~K  ", kFormFinish};
  ButtonItem other{20, 10, " ~C~ontinue ", FormOutcome(1)};
  HotKeyItem keys;
  // Declared last, so it is destroyed before the items added to it.
  Form form;
};

TEST_F(ButtonRun, ButtonsArePressedAtOnceByHotKeyOrClick) {
  struct Case {
    const char* what;
    std::vector<KeyCode> keys;
    int click_column;  // 0: no click
    FormResult result;
  } cases[] = {
      {"hot key", {'C'}, 0, FormOutcome(1)},
      {"lower-case hot key", {'c'}, 0, FormOutcome(1)},
      {"hot key of the current one", {'o'}, 0, kFormFinish},
      {"Enter", {kKeyEnter}, 0, kFormFinish},
      {"Tab, Enter", {kKeyTab, kKeyEnter}, 0, FormOutcome(1)},
      {"click on the other", {}, 25, FormOutcome(1)},
      {"click on the current one", {}, 11, kFormFinish},
      {"click on the shadow", {kKeyEsc}, 16, kFormEscape},
      {"F10", {kKeyTab, kKeyF10}, 0, kFormFinish},
  };
  for (const Case& c : cases) {
    // A fresh form makes the run start on ok again, whatever the case before it left current.
    Form run;
    run.Add(ok);
    run.Add(other);
    run.Add(keys);
    // The click is queued ahead of the keys. On the shadow it presses nothing, so that case needs
    // Esc to end.
    if (c.click_column != 0) m.Click(c.click_column, 10);
    for (KeyCode k : c.keys) m.Key(k);
    EXPECT_EQ(run.Run(), c.result) << c.what;
  }
}

TEST_F(ButtonRun, CancelButtonEndsLikeEscape) {
  ButtonItem cancel(40, 10, " ~Q~uit ", kFormEscape);
  cancel.SetHotKey('Q');
  form.Add(cancel);
  m.Click(42, 10);
  EXPECT_EQ(form.Run(), kFormEscape);
  EXPECT_EQ(form.Current(), &ok);  // escape does not move the focus
  m.Key('q');
  EXPECT_EQ(form.Run(), kFormEscape);
}

TEST_F(ButtonRun, EnteredButtonShowsItsHelp) {
  ok.SetHelp(1, 25, "Save the changes");
  other.SetHelp(1, 25, "Go on");
  m.Key(kKeyTab);
  m.Key(kKeyEsc);
  form.Run();
  // The padding is as wide as "Save the changes", which shows that leaving ok cleared its help.
  EXPECT_EQ(m.Text(25, 1, 16), "Go on           ");
  EXPECT_EQ(m.AttrAt(21, 10), 46);  // the focused button's hot letter
  EXPECT_EQ(m.AttrAt(20, 10), 47);
  EXPECT_EQ(m.AttrAt(10, 10), 32);
}

}  // namespace
}  // namespace zentrel
