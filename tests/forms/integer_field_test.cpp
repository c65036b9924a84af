/*
 * Checks the integer field both by direct calls and by running a form over scripted keys and
 * clicks. Input is judged twice: each typed character as it comes, where a refused one beeps, and
 * the whole number when the field is left, where a refusal adds to reports and keeps the text.
 * Keys and clicks have to be queued before RunForm, which ends with kFormEscape even when a test
 * queued nothing. The fixture's reports, key settings and beep count are shared by the passes of a
 * loop, so a pass clears them, sets them again or compares with the count before it.
 */
#include "forms/integer_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_test_support.h"
#include "forms/form_style.h"

namespace zentrel {
namespace {

using test::FieldTest;
using test::InvalidInputLines;

// The spaces at both ends belong to the text, because the tests compare whole lines with what the
// field reports.
const std::string kFirst = " The number you entered is out of range. ";
const std::string kSecond = " Enter a number in the following range: ";

using IntegerFieldTest = FieldTest;

TEST_F(IntegerFieldTest, RangeMessagesAreSettingsOfTheKind) {
  EXPECT_EQ(IntegerField::FirstRangeLine(), kFirst);
  EXPECT_EQ(IntegerField::SecondRangeLine(), kSecond);
  // The second line has 70 characters and is expected back cut to 60, while the short first line
  // comes through whole.
  IntegerField::SetRangeMessages("Too big", std::string(70, 'x'));
  IntegerField port(40, 5, 2);
  port.SetRange(1, 8);
  port.SetValue("9");
  EXPECT_FALSE(port.Leave());
  // The messages are static and so outlive this test. They are put back before the ASSERT, which
  // returns on failure and would leave the changed text to later tests.
  IntegerField::SetRangeMessages(kFirst, kSecond);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], (InvalidInputLines{"Too big", std::string(60, 'x'), "", "1 - 8"}));
}

// An empty text without kOptionEmptyAccepted is checked like a number, so it passes in 0 - 255 and
// fails in 10 - 20; with the option it passes even there. The last row has a number too large for
// 32 bits, which must be refused and not wrap round into the range.
TEST_F(IntegerFieldTest, LeaveChecksTheRange) {
  const struct {
    int32_t minimum, maximum;
    FieldOptions options;
    const char* value;
    bool leaves;
    const char* range;  // the fourth line of the box
  } cases[] = {
      {0, 255, kOptionEmptyAccepted, "300", false, "0 - 255"},
      {0, 255, kOptionEmptyAccepted, "255", true, ""},
      {0, 255, kOptionEmptyAccepted, "256", false, "0 - 255"},
      {0, 255, kOptionNone, "", true, ""},  // the empty text is the number 0
      {10, 20, kOptionNone, "", false, "10 - 20"},
      {10, 20, kOptionEmptyAccepted, "", true, ""},
      {0, 255, kOptionEmptyAccepted, "+5", false, "0 - 255"},  // a sign is never a valid number
      {-10, -1, kOptionEmptyAccepted, "-5", false, "-10 - -1"},
      {0, 0, kOptionEmptyAccepted, "-5", true, ""},  // no range: anything goes
      {0, 0, kOptionEmptyAccepted, "+", true, ""},
      {0, 2147483647, kOptionEmptyAccepted, "99999999999", false, "0 - 2147483647"},
  };
  for (const auto& c : cases) {
    reports.clear();
    // Eleven cells are enough for the longest value of the table, the 11 digits of 99999999999.
    IntegerField field(40, 5, 11);
    field.SetRange(c.minimum, c.maximum);
    field.SetOptions(c.options);
    field.SetValue(c.value);
    EXPECT_EQ(field.Leave(), c.leaves) << c.value;
    if (c.leaves) {
      EXPECT_TRUE(reports.empty()) << c.value;
      // A successful Leave also redraws the field: colour 1 is the one for kNormal.
      EXPECT_EQ(m.AttrAt(40, 5), Style().FieldColour(1));
    } else {
      ASSERT_EQ(reports.size(), 1u) << c.value;
      EXPECT_EQ(reports[0], (InvalidInputLines{kFirst, kSecond, "", c.range}));
      // The refused text stays as typed, so that it can be corrected.
      EXPECT_EQ(field.Value(), c.value);
    }
  }
}

// Each way out of the field is tried with 300 in it: the check must hold the focus, and the Escape
// at the end must still get out.
TEST_F(IntegerFieldTest, OutOfRangeKeepsTheFocusUntilEscape) {
  const struct {
    const char* name;
    bool dialog_keys;  // Down, Up, Enter, Esc
    KeyCode key;       // 0: a click on the other field
  } cases[] = {
      {"Tab", false, kKeyTab},
      {"F10", false, kKeyF10},
      {"Enter as the finish key", true, kKeyEnter},
      {"Down", true, kKeyDown},
      {"a click elsewhere", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    // The four keys are next, previous, finish and escape. The setting stays from one pass to the
    // next, so both branches set it.
    if (c.dialog_keys)
      keys.SetKeys(kKeyDown, kKeyUp, kKeyEnter, kKeyEsc);
    else
      keys.SetKeys(kKeyTab, kKeyShiftTab, kKeyF10, kKeyEsc);
    IntegerField group(40, 5, 3), other(40, 7, 3);
    group.SetRange(0, 255);
    group.SetValue("300");
    // Column 41, row 7 lies in the other field, which covers columns 40 to 42 of that row.
    if (c.key != 0)
      m.Key(c.key);
    else
      m.Click(41, 7);
    EXPECT_EQ(RunForm({&group, &other}), kFormEscape);
    EXPECT_EQ(form->Current(), &group);
    // The single report comes from the key or click; the final Escape adds none.
    EXPECT_EQ(reports.size(), 1u);
    EXPECT_EQ(group.Value(), "300");
  }
  // With nothing but Escape, the wrong value is not checked at all.
  reports.clear();
  IntegerField group(40, 5, 3);
  group.SetRange(0, 255);
  group.SetValue("300");
  EXPECT_EQ(RunForm({&group}), kFormEscape);
  EXPECT_TRUE(reports.empty());
}

TEST_F(IntegerFieldTest, CorrectedValueMovesOn) {
  IntegerField group(40, 5, 3), other(40, 7, 3);
  group.SetRange(0, 255);
  group.SetValue("300");
  // The first Tab is refused over 300 and gives the only report. Alt-D then empties the field, so
  // that 25 is the whole text when the second Tab checks it.
  Press({kKeyTab, kKeyAltD});
  m.Type("25");
  Press({kKeyTab});
  RunForm({&group, &other});
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(form->Current(), &other);
  EXPECT_EQ(group.IntValue(), 25);
  // The third cell has no digit and shows the fill character, 250.
  EXPECT_EQ(m.Text(5, 40, 42), "25\xFA");
}

// In these rows a minus is taken if the range reaches below 0 and a plus if it reaches above, and
// either one if there is no range. For "5-" the 5 is stored and the late minus gives the one beep.
TEST_F(IntegerFieldTest, SignsAndDigits) {
  const struct {
    int32_t minimum, maximum;
    const char* typed;
    const char* value;
    int beeps;
  } cases[] = {
      {0, 255, "-", "", 1},
      {0, 255, "12a", "12", 1},
      {0, 255, "+5", "+5", 0},  // taken, though the check on leaving refuses it
      {0, 0, "-5", "-5", 0},
      {0, 0, "5-", "5", 1},  // only at the first position
      {0, 0, "--", "-", 1},
      {0, 0, "5+", "5", 1},
      {0, 0, "+5", "+5", 0},
      {-10, 10, "-5", "-5", 0},
      {-10, -1, "+", "", 1},
      {1, 8, "-", "", 1},
  };
  for (const auto& c : cases) {
    // The beep count runs on through the cases, so each is measured from its own start.
    const int beeps_before = Beeps();
    IntegerField field(40, 5, 3);
    field.SetRange(c.minimum, c.maximum);
    m.Type(c.typed);
    RunForm({&field});
    EXPECT_EQ(field.Value(), c.value) << c.typed;
    EXPECT_EQ(Beeps() - beeps_before, c.beeps) << c.typed;
  }
}

// Setting and reading are not mirror images: SetIntValue(-5) stores the text -5, but IntValue
// reads 0 from it, as it does from an empty text.
TEST_F(IntegerFieldTest, SignedTextReadsAsZero) {
  IntegerField field(40, 5, 3);
  field.SetIntValue(-5);
  EXPECT_EQ(field.Value(), "-5");
  EXPECT_EQ(field.IntValue(), 0);
  field.SetIntValue(42);
  EXPECT_EQ(field.Value(), "42");
  EXPECT_EQ(field.IntValue(), 42);
  field.SetValue("");
  EXPECT_EQ(field.IntValue(), 0);
}

// The option works on the stored text and not just on the display: Value itself is empty for 0,
// while 7 is stored as usual.
TEST_F(IntegerFieldTest, ZeroShowsEmptyWithOption2) {
  IntegerField shown(40, 5, 3), empty(40, 7, 3);
  empty.SetOptions(kOptionZeroShowsEmpty);
  shown.SetIntValue(0);
  empty.SetIntValue(0);
  shown.Draw(kNormal);
  empty.Draw(kNormal);
  EXPECT_EQ(shown.Value(), "0");
  EXPECT_EQ(empty.Value(), "");
  EXPECT_EQ(m.Text(5, 40, 42), "0\xFA\xFA");
  EXPECT_EQ(m.Text(7, 40, 42), "\xFA\xFA\xFA");
  empty.SetIntValue(7);
  EXPECT_EQ(empty.Value(), "7");
}

TEST_F(IntegerFieldTest, FullFieldMovesOnOnlyWhenInRange) {
  IntegerField group(40, 5, 3), other(40, 7, 3);
  for (IntegerField* f : {&group, &other}) {
    f->SetRange(0, 255);
    f->SetOptions(kOptionTypeOver | kOptionMoveOnFull);
  }
  // The third digit fills the field, and 125 lies in 0 - 255, so the form moves on without a Tab.
  m.Type("125");
  RunForm({&group, &other});
  EXPECT_EQ(form->Current(), &other);
  EXPECT_EQ(group.IntValue(), 125);
  EXPECT_TRUE(reports.empty());

  IntegerField level(40, 5, 3), next(40, 7, 3);
  level.SetRange(0, 255);
  level.SetOptions(kOptionTypeOver | kOptionMoveOnFull);
  // 999 fills the field too, but moving on has to pass the range check, so the focus stays and one
  // report is made.
  m.Type("999");
  RunForm({&level, &next});
  EXPECT_EQ(form->Current(), &level);
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_EQ(level.Value(), "999");
}

// A new number shorter than the old one brings the cursor back within it, so that the
// next key types after the last digit, not beyond it.
TEST_F(IntegerFieldTest, SetIntValueKeepsTheCursorInTheValue) {
  IntegerField field(40, 5, 3);
  field.SetValue("25");
  field.CursorEnd();
  // Positions count from 1, so the end of 25 is 3, one past its last digit; for the value 1 it is
  // 2.
  EXPECT_EQ(field.CursorPos(), 3);
  field.SetIntValue(1);
  EXPECT_EQ(field.CursorPos(), 2);
  field.TypeChar('7');
  EXPECT_EQ(field.Value(), "17");
  // Draw is not called here: TypeChar has put the new text on the screen itself.
  EXPECT_EQ(m.Text(5, 40, 42), "17\xFA");
}

TEST_F(IntegerFieldTest, DrawsTheValueCutToTheField) {
  // The mark stands in column 43, the first one after the field, and would vanish if a drawing ran
  // past the three cells.
  Screen().WriteAt(43, 5, 7, ">");
  IntegerField field(40, 5, 3);
  field.SetValue("12345");
  for (DisplayMode mode : {kFocused, kNormal, kNotSelectable}) {
    field.Draw(mode);
    EXPECT_EQ(m.Text(5, 40, 43), "123>");
    EXPECT_EQ(m.AttrAt(40, 5), Style().FieldColour(mode == kFocused ? 2 : mode == kNormal ? 1 : 4));
  }
}

}  // namespace
}  // namespace zentrel
