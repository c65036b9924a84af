/*
 * Checks a one-line edit field: its value, its cursor, its beeps and what the screen shows. Most
 * tests set options and a value, queue keys with Press or Type, let RunForm use them up and then
 * look at the result; some call HandleKey, Draw or EditAlone without a form. Cursor positions
 * count from 1, and length + 1 stands for the place after the last character. The value may be
 * longer than the visible cells, so value and shown text are compared separately.
 */
#include "forms/edit_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_test_support.h"
#include "forms/form_style.h"
#include "screen/screen_writer.h"
#include "text/string_utils.h"

namespace zentrel {
namespace {

using test::FieldTest;
using test::Repeat;

// Drawn in the cells that the value does not reach, unless SetFillChar sets another character.
constexpr uint8_t kFill = 250;

class EditFieldTest : public FieldTest {
 protected:
  // Row 5, by default the five cells from column 40 where most of these fields are.
  std::string Shown(int from = 40, int to = 44) const { return m.Text(5, from, to); }
};

// One run on a field that starts with value in the given mode; cursor_pos and beeps are what is
// expected after the keys.
struct TypingCase {
  const char* name;
  int width;
  const char* value;
  bool insert;
  std::vector<KeyCode> keys;
  const char* expected;
  int cursor_pos;
  int beeps;
};

TEST_F(EditFieldTest, TypingOverwritesOrInserts) {
  // A full field refuses a character in insert mode wherever the cursor is, but in overwrite mode
  // only behind the last cell. In "insert when full" the cursor stays at 2; in the case after it,
  // at 4.
  const TypingCase cases[] = {
      {"overwrite", 5, "ABC", false, {kKeyHome, kKeyRight, 'x'}, "AxC", 3, 0},
      {"insert", 5, "ABC", true, {kKeyHome, kKeyRight, 'x'}, "AxBC", 3, 0},
      {"insert when full", 3, "ABC", true, {kKeyRight, 'x'}, "ABC", 2, 1},
      {"overwrite after the last of a full field", 3, "ABC", false, {kKeyEnd, 'x'}, "ABC", 4, 1},
      {"overwrite after the last", 5, "ABC", false, {kKeyEnd, 'x'}, "ABCx", 5, 0},
      {"Ins switches to insert", 5, "ABC", false, {kKeyIns, 'x'}, "xABC", 2, 0},
      {"Ins twice overwrites again", 5, "ABC", false, {kKeyIns, kKeyIns, 'x'}, "xBC", 2, 0},
  };
  for (const TypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The count runs on through all cases, so each case looks at the difference.
    const int beeps_before = Beeps();
    EditField field(40, 5, c.width);
    field.SetInsertMode(c.insert);
    field.SetValue(c.value);
    Press(c.keys);
    RunForm({&field});
    EXPECT_EQ(field.Value(), c.expected);
    EXPECT_EQ(field.CursorPos(), c.cursor_pos);
    EXPECT_EQ(Beeps() - beeps_before, c.beeps);
    EXPECT_EQ(Shown(40, 39 + c.width), FitLeft(c.expected, c.width, kFill));
    // Position 1 is column 40. After the last of a full field of 3 the position is 4, column 43,
    // one past the field.
    EXPECT_EQ(CursorColumn(), 39 + c.cursor_pos);
    EXPECT_EQ(CursorRow(), 5);
  }
}

TEST_F(EditFieldTest, FullFieldBeepsWithTheRefusalTone) {
  EditField field(40, 5, 3);
  field.SetValue("ABC");
  Press({kKeyEnd, 'x'});
  RunForm({&field});
  // A beep is two entries: the tone, and 0 Hz 100 ms later, which ends it.
  ASSERT_EQ(m.host.Tones().size(), 2u);
  EXPECT_EQ(m.host.Tones()[0].hz, 2000u);
  EXPECT_EQ(m.host.Tones()[1].hz, 0u);
  EXPECT_EQ(m.host.Tones()[1].at_ms - m.host.Tones()[0].at_ms, 100u);
}

// Used by two tests that start from different values, so what the keys do depends on the test.
struct EditingCase {
  std::vector<KeyCode> keys;
  const char* expected;
  int cursor_pos;
};

TEST_F(EditFieldTest, EditingKeys) {
  // Backspace deletes to the left of the cursor, Del under it. End, Left, Left gives position 3,
  // where Backspace removes the B and moves to 2; Right, Del removes the same B from position 2
  // and stays there.
  const EditingCase cases[] = {
      {{kKeyBackspace}, "ABCD", 1},  // nothing left of position 1
      {{kKeyLeft}, "ABCD", 1},
      {{kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight}, "ABCD", 5},
      {{kKeyEnd}, "ABCD", 5},
      {{kKeyEnd, kKeyBackspace}, "ABC", 4},
      {{kKeyEnd, kKeyLeft, kKeyLeft, kKeyBackspace}, "ACD", 2},
      {{kKeyRight, kKeyDel}, "ACD", 2},
      {{kKeyEnd, kKeyDel}, "ABCD", 5},  // nothing after the last
      {{kKeyRight, kKeyRight, kKeyHome}, "ABCD", 1},
      {{kKeyEnd, kKeyAltD}, "", 1},
  };
  for (const EditingCase& c : cases) {
    EditField field(40, 5, 6);
    field.SetValue("ABCD");
    Press(c.keys);
    RunForm({&field});
    EXPECT_EQ(field.Value(), c.expected) << c.keys.front();
    EXPECT_EQ(field.CursorPos(), c.cursor_pos) << c.keys.front();
    EXPECT_EQ(Shown(40, 45), FitLeft(c.expected, 6, kFill));
    EXPECT_EQ(CursorColumn(), 39 + c.cursor_pos);
  }
  // Keys that find nothing to do, such as Backspace at position 1, make no sound.
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(EditFieldTest, TypingOverTheValueWithOption8) {
  // The first character typed replaces the whole value. After Left or Right it overwrites one
  // character instead: Right goes to position 2, and '5' turns 1200 into 1500.
  const EditingCase cases[] = {
      {{'5'}, "5", 2},
      {{kKeyLeft, '5'}, "5200", 2},  // any key first ends typing over
      {{kKeyRight, '5'}, "1500", 3},
      {{'5', '6'}, "56", 3},
  };
  for (bool insert : {false, true}) {
    for (const EditingCase& c : cases) {
      // The value fills all four cells, so when inserting, a '5' after Left or Right would be
      // refused with a beep; only the cases that begin by typing over hold in both modes.
      if (insert && c.keys.front() != '5') continue;
      EditField field(40, 5, 4);
      field.SetOptions(kOptionTypeOver);
      field.SetInsertMode(insert);
      field.SetValue("1200");
      Press(c.keys);
      RunForm({&field});
      EXPECT_EQ(field.Value(), c.expected);
      EXPECT_EQ(field.CursorPos(), c.cursor_pos);
      EXPECT_EQ(Shown(40, 43), FitLeft(c.expected, 4, kFill));
    }
  }
  EXPECT_EQ(Beeps(), 0);
}

TEST_F(EditFieldTest, FillingTheFieldWithOption16MovesOn) {
  EditField first(40, 5, 3), second(40, 7, 3);
  first.SetOptions(kOptionMoveOnFull);
  // The 'c' fills the first field and moves the focus, so the 'd' arrives in the second.
  m.Type("abcd");
  RunForm({&first, &second});
  EXPECT_EQ(form->Current(), &second);
  EXPECT_EQ(first.Value(), "abc");
  EXPECT_EQ(second.Value(), "d");
  EXPECT_EQ(Shown(), "abc  ");
  EXPECT_EQ(m.AttrAt(40, 5), Style().FieldColour(1));  // left
}

TEST_F(EditFieldTest, ResultsOfHandleKey) {
  EditField field(40, 5, 3);
  field.SetOptions(kOptionMoveOnFull);
  // Without a form, the field has to be entered by hand before it gets keys.
  field.Enter(0, 0, 0);
  EXPECT_EQ(field.HandleKey('a', 0, 0), kFormNothing);
  EXPECT_EQ(field.HandleKey('b', 0, 0), kFormNothing);
  EXPECT_EQ(field.HandleKey('c', 0, 0), kFormNext);   // the key that fills it
  // The cursor already stands behind the last cell, but a key that types nothing does not ask to
  // move on.
  EXPECT_EQ(field.HandleKey(kKeyRight, 0, 0), kFormNothing);
  EXPECT_EQ(field.HandleKey('d', 0, 0), kFormNext);   // refused, but still full
  EXPECT_EQ(field.HandleKey(kKeyEnter, 0, 0), kFormConfirmed);
  // Column 42 is the field's third cell; a double click there confirms like Enter.
  EXPECT_EQ(field.HandleKey(kLeftDoubleClick, 42, 5), kFormConfirmed);
  EXPECT_EQ(field.HandleKey(kKeyEsc, 0, 0), kFormEscape);
  EXPECT_EQ(field.HandleKey(kKeyHome, 0, 0), kFormNothing);
  EXPECT_EQ(field.HandleKey('x', 0, 0), kFormNothing);  // full, but the cursor is inside
  EXPECT_EQ(field.Value(), "xbc");
}

TEST_F(EditFieldTest, EnterInAFormWhoseKeysDoNotOwnItChangesNothing) {
  EditField field(40, 5, 5);
  field.SetValue("ABC");
  // The 'x' replaces the A, which shows that Enter left both the focus and cursor position 1
  // alone.
  Press({kKeyEnter, 'x'});
  EXPECT_EQ(RunForm({&field}), kFormEscape);
  EXPECT_EQ(form->Current(), &field);
  EXPECT_EQ(field.Value(), "xBC");
}

TEST_F(EditFieldTest, InsertModeShowsInTheCursorShape) {
  Screen().CursorHalfBlock();
  const std::pair<int, int> half{Screen().CursorTop(), Screen().CursorBottom()};
  Screen().CursorUnderline();
  const std::pair<int, int> under{Screen().CursorTop(), Screen().CursorBottom()};
  ASSERT_NE(half, under);
  // The run starts from the other shape, so the underline in the first frame has to come from the
  // field itself.
  Screen().CursorHalfBlock();

  m.host.KeepFrames(true);
  EditField field(40, 5, 5);  // overwrite, the style's default
  Press({kKeyIns, kKeyIns});
  RunForm({&field});
  std::vector<std::pair<int, int>> shapes;
  // Many frames have the same cursor; keeping only the changes leaves the order of shapes.
  for (const auto& frame : m.host.KeptFrames()) {
    std::pair<int, int> s{frame.cursor.start, frame.cursor.end};
    if (shapes.empty() || shapes.back() != s) shapes.push_back(s);
  }
  EXPECT_EQ(shapes, (std::vector<std::pair<int, int>>{under, half, under}));
}

TEST_F(EditFieldTest, DrawsInTheFieldColourOfEachMode) {
  const struct {
    DisplayMode mode;
    uint8_t attr;
  } cases[] = {{kFocused, 31}, {kNormal, 48}, {kNotSelectable, 71}};
  for (const auto& c : cases) {
    EditField field(40, 5, 5);
    field.SetValue("AB");
    field.Draw(c.mode);
    EXPECT_EQ(Shown(), std::string("AB") + Repeat(3, kFill));
    for (int col = 40; col <= 44; ++col) EXPECT_EQ(m.AttrAt(col, 5), c.attr);
  }
  EditField blanks(40, 5, 5);
  // With blanks as fill, the empty field shows no dots.
  blanks.SetFillChar(' ');
  blanks.Draw(kNormal);
  EXPECT_EQ(Shown(), "     ");
}

TEST_F(EditFieldTest, EnteringShowsLabelAndHelpAndLeavingClearsThem) {
  EditField name(40, 5, 5), other(40, 7, 5);
  name.SetLabel("Name");
  name.SetHelp(1, 25, "Your name");
  Press({kKeyTab});
  RunForm({&name, &other});
  EXPECT_EQ(form->Current(), &other);
  // The label ends one cell before the field: four letters in columns 35 to 38, a gap at 39.
  EXPECT_EQ(m.Text(5, 35, 38), "Name");
  EXPECT_EQ(m.AttrAt(35, 5), Style().LabelColours()[0]);
  EXPECT_EQ(m.AttrAt(40, 5), Style().FieldColour(1));
  // The second field has no help of its own, so the line is left blank.
  EXPECT_EQ(m.Text(25, 1, 9), "         ");
}

TEST_F(EditFieldTest, EnteringDrawsTheLabelFocusedAndShowsTheHelp) {
  EditField name(40, 5, 5);
  name.SetLabel("Name");
  name.SetHelp(1, 25, "Your name");
  RunForm({&name});
  EXPECT_EQ(m.AttrAt(35, 5), Style().LabelColours()[2]);
  EXPECT_EQ(m.AttrAt(40, 5), Style().FieldColour(2));
  EXPECT_EQ(m.Text(25, 1, 9), "Your name");
  EXPECT_EQ(CursorColumn(), 40);
}

// A value from outside may be longer than the field; the field shows its first cells
// and nothing is written or typed past them.
TEST_F(EditFieldTest, LongValueStaysInsideTheField) {
  // Only five of the ten characters are visible and the cursor goes no further than position 6.
  // Editing still works on the whole value: Backspace from 6 removes the E, and the hidden F moves
  // into view.
  const struct {
    std::vector<KeyCode> keys;
    const char* value;
    const char* shown;
    int cursor_pos;
    int beeps;
  } cases[] = {
      {{kKeyEnd}, "ABCDEFGHIJ", "ABCDE", 6, 0},
      {{kKeyEnd, 'x', kKeyRight, kKeyDel}, "ABCDEFGHIJ", "ABCDE", 6, 1},
      {{kKeyIns, 'x'}, "ABCDEFGHIJ", "ABCDE", 1, 1},  // inserting: already full
      {{'x'}, "xBCDEFGHIJ", "xBCDE", 2, 0},
      {{kKeyEnd, kKeyBackspace}, "ABCDFGHIJ", "ABCDF", 5, 0},
      {{kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight, kKeyRight}, "ABCDEFGHIJ",
       "ABCDE", 6, 0},
  };
  for (const auto& c : cases) {
    // Marks on both sides of the field, written again for each case; they must still be there
    // after the keys.
    Screen().WriteAt(39, 5, 7, "<");
    Screen().WriteAt(45, 5, 7, ">");
    const int beeps_before = Beeps();
    EditField field(40, 5, 5);
    field.SetValue("ABCDEFGHIJ");
    Press(c.keys);
    RunForm({&field});
    EXPECT_EQ(field.Value(), c.value);
    EXPECT_EQ(field.CursorPos(), c.cursor_pos);
    EXPECT_EQ(Shown(39, 45), std::string("<") + c.shown + ">");
    EXPECT_EQ(CursorColumn(), 39 + c.cursor_pos);
    EXPECT_EQ(Beeps() - beeps_before, c.beeps);
  }
}

TEST_F(EditFieldTest, SetValueKeepsAtMost255CharactersAndTheCursorInside) {
  EditField field(40, 5, 5);
  field.SetValue("ABCD");
  field.CursorEnd();
  EXPECT_EQ(field.CursorPos(), 5);
  field.SetValue("A");
  // The cursor was at 5; the shorter value pulls it back to its length + 1, and the long one below
  // does not move it again.
  EXPECT_EQ(field.CursorPos(), 2);
  field.SetValue(std::string(300, 'x'));
  EXPECT_EQ(field.Value().size(), 255u);
  EXPECT_EQ(field.CursorPos(), 2);
}

TEST_F(EditFieldTest, EditAloneRunsUntilEnterOrEsc) {
  EditField field(40, 5, 5);
  m.Type("hi");
  m.Key(kKeyEnter);
  EXPECT_EQ(field.EditAlone(), kFormConfirmed);
  EXPECT_EQ(field.Value(), "hi");
  EXPECT_EQ(m.AttrAt(40, 5), Style().FieldColour(1));  // left after Enter

  // The second call goes on where the first stopped: the cursor is still behind "hi", so the '!'
  // is added and not written over the h. Esc keeps what was typed.
  m.Type("!");
  m.Key(kKeyEsc);
  EXPECT_EQ(field.EditAlone(), kFormEscape);
  EXPECT_EQ(field.Value(), "hi!");
}

}  // namespace
}  // namespace zentrel
