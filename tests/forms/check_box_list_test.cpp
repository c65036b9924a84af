/*
 * Checks a list of check boxes through three views: the states it reports, the rows and colours on
 * the scripted screen, and the cursor. Input is queued with Press or Click before RunForm runs the
 * given items as a form, while a few tests call HandleKey or Enter directly to see a single
 * result. The fixture's list starts with boxes 1 and 3 checked and keeps its states from one run
 * to the next, so expectations later in a test build on the earlier ones.
 */
#include "forms/check_box_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_test_support.h"
#include "forms/edit_field.h"
#include "forms/form_style.h"
#include "platform/machine/platform.h"
#include "text/string_utils.h"

namespace zentrel {
namespace {

using test::FieldTest;

// The three attributes share background 3 and differ in the foreground: 0, 15 and 14.
constexpr uint8_t kBox = 48;          // a box row
constexpr uint8_t kHighlighted = 63;  // the current box of the current list
constexpr uint8_t kHotLetter = 62;

// The list of the BBS dialog: column 20, row 8, 40 wide, 6 high, no title.
class CheckBoxListTest : public FieldTest {
 protected:
  CheckBoxListTest() {
    // The second argument is the hot key, with 0 for none.
    list.AddBox("Ask for Voice Phone", 0, true);
    list.AddBox("Ask for Birth Date", 0, false);
    list.AddBox("Show LOGO.ASC", 0, true);
    list.AddBox("Log in FrontDoor format", 0, false);
  }
  // The list starts on row 8 without a title, so box n is on row 7 + n; columns 20 to 59 are its
  // 40 cells.
  std::string Row(int n) const { return m.Text(7 + n, 20, 59); }
  std::vector<uint8_t> States() const {
    return {list.IsChecked(1), list.IsChecked(2), list.IsChecked(3), list.IsChecked(4)};
  }
  // The box rows drawn highlighted.
  std::vector<int> Highlighted() const {
    // Read from the screen and not from CurrentBox, so a highlight left behind on an old row shows
    // up as a second entry.
    std::vector<int> rows;
    for (int n = 1; n <= 4; ++n)
      if (m.AttrAt(20, 7 + n) == kHighlighted) rows.push_back(n);
    return rows;
  }

  CheckBoxList list{20, 8, 40, 6, ""};
  // An item outside the list; placed first in a form, it holds the focus so that the list is not
  // current.
  EditField field{40, 3, 5};
};

TEST_F(CheckBoxListTest, BoxRowsFillTheInnerWidth) {
  // A mark just right of the list's last column, 59; a row drawn one cell too wide would overwrite
  // it.
  Screen().WriteAt(60, 8, 7, ">");
  list.Draw(kNormal);
  EXPECT_EQ(Row(1), FitLeft("[X] Ask for Voice Phone", 40, ' '));
  EXPECT_EQ(Row(2), FitLeft("[ ] Ask for Birth Date", 40, ' '));
  EXPECT_EQ(Row(4), FitLeft("[ ] Log in FrontDoor format", 40, ' '));
  EXPECT_EQ(m.CharAt(60, 8), '>');
  for (int col = 20; col <= 59; ++col) EXPECT_EQ(m.AttrAt(col, 8), kBox);
  EXPECT_TRUE(Highlighted().empty());

  list.Draw(kFocused);
  EXPECT_EQ(Highlighted(), std::vector<int>{1});
  EXPECT_EQ(m.AttrAt(59, 8), kHighlighted);
  int column = 0, row = 0;
  uint8_t start = 0, end = 0;
  Sys().GetCursor(column, row, start, end);
  EXPECT_EQ(column, 21);  // on the X
  EXPECT_EQ(row, 8);
}

TEST_F(CheckBoxListTest, SpaceTogglesTheCurrentBox) {
  Press({kKeySpace});
  RunForm({&list});
  // Box 1 started checked, so one Space clears it; the two in the next run set it and clear it
  // again.
  EXPECT_EQ(States(), (std::vector<uint8_t>{0, 0, 1, 0}));
  EXPECT_EQ(Row(1).substr(0, 3), "[ ]");
  Press({kKeySpace, kKeySpace});
  RunForm({&list});
  EXPECT_EQ(States(), (std::vector<uint8_t>{0, 0, 1, 0}));
  EXPECT_EQ(Highlighted(), std::vector<int>{1});
}

TEST_F(CheckBoxListTest, UpAndDownMoveTheHighlightRound) {
  const struct {
    std::vector<KeyCode> keys;
    int current;
  } cases[] = {
      {{kKeyDown}, 2},
      {{kKeyDown, kKeyDown, kKeyDown, kKeyDown}, 1},  // past the last
      {{kKeyUp}, 4},                                  // before the first
      {{kKeyUp, kKeyUp, kKeyDown}, 4},
  };
  for (const auto& c : cases) {
    // A new list for each case starts at box 1: Up, Up, Down then goes 4, 3, 4.
    CheckBoxList boxes(20, 8, 40, 6, "");
    for (const char* text : {"a", "b", "c", "d"}) boxes.AddBox(text, 0, false);
    Press(c.keys);
    RunForm({&boxes});
    EXPECT_EQ(boxes.CurrentBox(), c.current);
    EXPECT_EQ(Highlighted(), std::vector<int>{c.current});
    EXPECT_EQ(CursorRow(), 7 + c.current);
    EXPECT_EQ(CursorColumn(), 21);
  }
}

TEST_F(CheckBoxListTest, ClickOnABoxOfAListThatIsNotCurrent) {
  // One click does two things: it makes the list current and toggles the box it hits, here box 3
  // from checked to unchecked.
  m.Click(30, 10);  // the third box
  RunForm({&field, &list});
  EXPECT_EQ(form->Current(), &list);
  EXPECT_EQ(States(), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(list.CurrentBox(), 3);
  EXPECT_EQ(Highlighted(), std::vector<int>{3});
}

TEST_F(CheckBoxListTest, ClickBelowTheLastBoxChangesNothing) {
  // Row 12 is inside the list, which reaches row 13, but below box 4 on row 11.
  m.Click(30, 12);
  m.Click(30, 12);
  RunForm({&field, &list});
  EXPECT_EQ(States(), (std::vector<uint8_t>{1, 0, 1, 0}));
  EXPECT_EQ(list.CurrentBox(), 1);
}

TEST_F(CheckBoxListTest, ClickOnTheCurrentListTogglesAndPauses) {
  m.Click(30, 9);  // the second box
  RunForm({&list});
  EXPECT_EQ(States(), (std::vector<uint8_t>{1, 1, 1, 0}));
  EXPECT_EQ(Highlighted(), std::vector<int>{2});

  // The box shows its new state for 175 ms before the next input is read; a click on
  // no box does not wait.
  const struct {
    int row;
    uint64_t pause_ms;
    std::vector<uint8_t> states;
  } cases[] = {{11, 175, {1, 1, 1, 1}}, {12, 0, {1, 1, 1, 1}}, {8, 175, {0, 1, 1, 1}}};
  // The order of the cases matters, since each starts from the states the one before left: row 11
  // checks box 4, row 12 hits nothing, row 8 clears box 1.
  for (const auto& c : cases) {
    // The scripted clock gives the pause exactly, so it can be compared for equality.
    const uint64_t before = m.host.Now();
    EXPECT_EQ(list.HandleKey(kLeftClick, 30, c.row), kFormNothing);
    EXPECT_EQ(m.host.Now() - before, c.pause_ms) << c.row;
    EXPECT_EQ(States(), c.states) << c.row;
  }
}

TEST_F(CheckBoxListTest, EnterMovesToTheNextItem) {
  EditField after(40, 16, 5);
  // Down first puts the list on box 2, which shows that Enter leaves from a box in the middle and
  // does not step through the rest.
  Press({kKeyDown, kKeyEnter});
  RunForm({&list, &after});
  EXPECT_EQ(form->Current(), &after);
  EXPECT_TRUE(Highlighted().empty());
  EXPECT_EQ(list.HandleKey(kKeyEnter, 0, 0), kFormNext);
  EXPECT_EQ(list.HandleKey(kKeySpace, 0, 0), kFormNothing);
}

TEST_F(CheckBoxListTest, IsCheckedCountsFromOne) {
  // Box 1 is current and checked, so 0 answering like 1 differs from the 0 that the numbers 5 and
  // -1, outside the list, give.
  EXPECT_EQ(list.IsChecked(0), list.IsChecked(1));
  EXPECT_EQ(list.IsChecked(1), 1);
  EXPECT_EQ(list.IsChecked(4), 0);
  EXPECT_EQ(list.IsChecked(5), 0);
  EXPECT_EQ(list.IsChecked(-1), 0);
  CheckBoxList empty(20, 8, 40, 6, "");
  EXPECT_EQ(empty.IsChecked(0), 0);
  EXPECT_EQ(empty.CurrentBox(), 0);
}

TEST_F(CheckBoxListTest, HotKeysToggleTheirBoxFromAnywhere) {
  CheckBoxList boxes(20, 8, 40, 6, "");
  boxes.AddBox("~V~oice phone", 'V', false);
  boxes.AddBox("~B~irth date", 'B', false);
  // The field is current when the key arrives, yet the hot key reaches the list, takes the focus
  // there and toggles box 2.
  Press({'b'});
  RunForm({&field, &boxes});
  EXPECT_EQ(form->Current(), &boxes);
  EXPECT_EQ(boxes.IsChecked(2), 1);
  EXPECT_EQ(boxes.CurrentBox(), 2);
  // Without its markers the row is 40 wide; the hot letter in its colour.
  EXPECT_EQ(m.Text(9, 20, 59), FitLeft("[X] Birth date", 40, ' '));
  // "[X] " fills columns 20 to 23, so the hot letter is at 24 and keeps its own colour even in the
  // highlighted row.
  EXPECT_EQ(m.AttrAt(24, 9), kHotLetter);
  EXPECT_EQ(m.AttrAt(25, 9), kHighlighted);
  EXPECT_EQ(m.CharAt(60, 9), ' ');

  // The first key enters the list and checks box 1, the second finds the list current and clears
  // it; a key that only moved the focus would leave the box checked.
  Press({'v', 'V'});
  RunForm({&field, &boxes});
  EXPECT_EQ(boxes.IsChecked(1), 0);
  EXPECT_EQ(boxes.CurrentBox(), 1);
  EXPECT_FALSE(boxes.MatchesKey('X'));
  EXPECT_TRUE(boxes.MatchesKey('v'));
}

// Entering the list with no key (a form's start, a help answer) toggles nothing, even a
// box without a hot key of its own beside one that has one.
TEST_F(CheckBoxListTest, EnteringWithNoKeyTogglesNoBox) {
  CheckBoxList boxes(20, 8, 40, 6, "");
  boxes.AddBox("~V~oice phone", 'V', false);
  boxes.AddBox("Birth date", 0, false);
  // Key 0 equals the 0 that stands for no hot key, so a plain comparison would toggle the second
  // box.
  boxes.Enter(0, 0, 0);
  EXPECT_EQ(boxes.IsChecked(1), 0);
  EXPECT_EQ(boxes.IsChecked(2), 0);
  EXPECT_EQ(m.Text(9, 20, 59), FitLeft("[ ] Birth date", 40, ' '));
}

TEST_F(CheckBoxListTest, TitleTakesTheFirstRow) {
  CheckBoxList boxes(20, 8, 40, 6, "~S~witches");
  boxes.AddBox("One", 0, false);
  // With a title on row 8 the boxes begin on row 9, so this click hits box 1.
  m.Click(22, 9);
  RunForm({&field, &boxes});
  EXPECT_EQ(m.Text(8, 20, 27), "Switches");
  EXPECT_EQ(m.AttrAt(20, 8), Style().LabelColours()[3]);  // focused hot letter
  EXPECT_EQ(m.AttrAt(21, 8), Style().LabelColours()[2]);
  EXPECT_EQ(m.Text(9, 20, 26), "[X] One");
  EXPECT_EQ(boxes.IsChecked(1), 1);
}

TEST_F(CheckBoxListTest, BoxesAreSkippedWhenMemoryIsShort) {
  CheckBoxList boxes(20, 8, 40, 6, "");
  // One byte short of what the box needs: AddBox then leaves the list as it was, while the exact
  // amount below is enough.
  Sys().SetFreeMemory(CheckBoxList::kNodeBytes + 3);  // "abc" needs 4 more bytes
  boxes.AddBox("abc", 0, true);
  EXPECT_EQ(boxes.BoxCount(), 0);
  Sys().SetFreeMemory(CheckBoxList::kNodeBytes + 4);
  boxes.AddBox("abc", 0, true);
  EXPECT_EQ(boxes.BoxCount(), 1);
  EXPECT_EQ(boxes.CurrentBox(), 1);
}

// Every box is drawn within the list: no more boxes than rows, no text past the right.
TEST_F(CheckBoxListTest, BoxesStayInsideTheList) {
  Screen().WriteAt(20, 10, 7, "untouched");
  Screen().WriteAt(30, 8, 7, ">");
  // Ten columns and two rows: the third AddBox has no row left and adds nothing.
  CheckBoxList boxes(20, 8, 10, 2, "");
  boxes.AddBox("A very long text", 0, false);
  boxes.AddBox("b", 0, false);
  boxes.AddBox("c", 0, false);
  EXPECT_EQ(boxes.BoxCount(), 2);
  // Up from box 1 goes round to box 2, the last one kept, and Space checks it.
  Press({kKeyUp, kKeySpace});
  RunForm({&boxes});
  // "[ ] " and six letters fill columns 20 to 29; the mark at 30 survives.
  EXPECT_EQ(m.Text(8, 20, 30), "[ ] A very>");
  EXPECT_EQ(m.Text(9, 20, 29), "[X] b     ");
  EXPECT_EQ(m.Text(10, 20, 28), "untouched");
  EXPECT_EQ(boxes.IsChecked(3), 0);
}

TEST_F(CheckBoxListTest, AnEmptyListTakesKeysAndClicksQuietly) {
  CheckBoxList empty(20, 8, 40, 6, "");
  Press({kKeyDown, kKeyUp, kKeySpace});
  // Row 8 is where a first box would be, so the click lands inside the list but on no box.
  m.Click(25, 8);
  EXPECT_EQ(RunForm({&empty}), kFormEscape);
  EXPECT_EQ(m.Text(8, 20, 59), std::string(40, ' '));
}

}  // namespace
}  // namespace zentrel
