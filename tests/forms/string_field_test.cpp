/*
 * Checks the text field's defaults, its letter case and the drawing of values longer than the
 * field. When the case is converted matters most: a focused Draw keeps the text as typed, while an
 * unfocused Draw rewrites the stored value, so Value has to be read on the right side of it.
 * Conversion while editing changes typed letters sooner, before the field is left.
 */
#include "forms/string_field.h"

#include <gtest/gtest.h>

#include <string>

#include "field_test_support.h"
#include "forms/form_style.h"

namespace zentrel {
namespace {

using test::FieldTest;
using test::Repeat;

using StringFieldTest = FieldTest;

TEST_F(StringFieldTest, StartsWithTheStyleDefaults) {
  StringField field(40, 5, 10);
  EXPECT_EQ(field.CaseMode(), kCaseAsTyped);
  EXPECT_FALSE(field.CaseWhileEditing());
  EXPECT_EQ(field.Options(), kOptionEmptyAccepted);
  EXPECT_EQ(field.FillChar(), 250);
  EXPECT_FALSE(field.InsertMode());
  // Both ends count: ten cells from column 40 end at 40 + 10 - 1 = 49.
  EXPECT_EQ(field.X2(), 49);
}

TEST_F(StringFieldTest, CaseModeChangesTheStoredValueWhenDrawnUnfocused) {
  const struct {
    LetterCase mode;
    const char* expected;
  } cases[] = {
      {kCaseLower, "hello world 12ab"},
      {kCaseUpper, "HELLO WORLD 12AB"},
      {kCaseWords, "Hello World 12Ab"},  // digits do not end a word start
      {kCaseAsTyped, "hELLO wORLD 12aB"},
      {static_cast<LetterCase>(7), "hELLO wORLD 12aB"},  // past the named ones: unchanged
  };
  for (const auto& c : cases) {
    StringField field(40, 5, 20);
    field.SetCase(c.mode);
    field.SetValue("hELLO wORLD 12aB");
    field.Draw(kFocused);  // the value as typed while it is edited
    EXPECT_EQ(field.Value(), "hELLO wORLD 12aB");
    field.Draw(kNormal);
    EXPECT_EQ(field.Value(), c.expected);
    // The text has 16 characters, so 4 of the 20 cells show the fill character.
    EXPECT_EQ(m.Text(5, 40, 59), std::string(c.expected) + Repeat(4, 250));
    EXPECT_EQ(m.AttrAt(40, 5), Style().FieldColour(1));
  }
}

TEST_F(StringFieldTest, LeavingConvertsTheTypedValue) {
  StringField path(40, 5, 12), other(40, 7, 5);
  path.SetCase(kCaseUpper);
  m.Type("c:\\ra");
  // Type only queues the keys; no form has run yet, so there is no beep.
  EXPECT_EQ(m.host.Tones().size(), 0u);
  Press({kKeyTab});
  RunForm({&path, &other});
  EXPECT_EQ(path.Value(), "C:\\RA");
  EXPECT_EQ(m.Text(5, 40, 44), "C:\\RA");
}

TEST_F(StringFieldTest, CaseWhileEditingShowsEachTypedLetterConverted) {
  StringField path(40, 5, 12);
  path.SetCase(kCaseUpper);
  path.SetCaseWhileEditing(true);
  // Frames must be kept from before the run, because the state between the two keys is gone when
  // it ends.
  m.host.KeepFrames(true);
  m.Type("ab");
  RunForm({&path});
  EXPECT_EQ(path.Value(), "AB");
  // While waiting for the second key, the first already shows in upper case.
  bool seen = false;
  for (const auto& frame : m.host.KeptFrames()) {
    // Cells count from 0, so column 40 of row 5 is 4 * 80 + 39.
    if (frame.cells[4 * 80 + 39].ch == 'A' && frame.cells[4 * 80 + 40].ch == 250) seen = true;
    EXPECT_NE(frame.cells[4 * 80 + 39].ch, 'a');
  }
  EXPECT_TRUE(seen);
  EXPECT_EQ(m.Text(5, 40, 41), "AB");
  // Colour 2 is the focused one: the field was not drawn unfocused, so the capitals come from the
  // editing itself.
  EXPECT_EQ(m.AttrAt(40, 5), Style().FieldColour(2));
}

TEST_F(StringFieldTest, LongValueShowsItsFirstCharacters) {
  StringField field(40, 5, 4);
  field.SetCase(kCaseUpper);
  field.SetValue("abcdefgh");
  Screen().WriteAt(44, 5, 7, ">");
  field.Draw(kNormal);
  EXPECT_EQ(m.Text(5, 40, 44), "ABCD>");
  // All eight letters are converted, not only the four that fit on the screen.
  EXPECT_EQ(field.Value(), "ABCDEFGH");
}

}  // namespace
}  // namespace zentrel
