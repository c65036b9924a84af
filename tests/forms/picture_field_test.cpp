/*
 * Checks a field that is typed through a picture such as ##:##, where #, @, ! and * are input
 * cells and characters such as the colon are literals. The value holds only the input cells, so
 * 1230 is shown as 12:30. Cursor positions count input cells from 1 while screen columns count the
 * literals too, and many tests compare the two. Drawing and cursor moves are tested by direct
 * calls, typing by keys queued before RunForm.
 */
#include "forms/picture_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_test_support.h"
#include "forms/form_style.h"
#include "platform/machine/platform.h"

namespace zentrel {
namespace {

using test::FieldTest;
using test::Repeat;

// What an input cell without a character shows, kept as a char so that it can be joined to the
// expected strings.
constexpr char kFill = static_cast<char>(250);

class PictureFieldTest : public FieldTest {
 protected:
  // Reads the five cells of a ##:## field placed at column 40, row 5; a field on another row is
  // not seen.
  std::string Shown() const { return m.Text(5, 40, 44); }
  // Asks the platform for the cursor as it is now, for a test that hands keys to the field without
  // a form. The row and the two shape values are there because GetCursor fills all four.
  static int ScreenCursorColumn() {
    int column = 0, row = 0;
    uint8_t start = 0, end = 0;
    Sys().GetCursor(column, row, start, end);
    return column;
  }
};

TEST_F(PictureFieldTest, SpansThePictureAndTakesOneCharacterPerInputCell) {
  PictureField time(40, 5, "##:##");
  EXPECT_EQ(time.X1(), 40);
  EXPECT_EQ(time.X2(), 44);
  EXPECT_EQ(time.MaxLength(), 4);
  EXPECT_EQ(time.VisibleWidth(), 4);
  // Column 42 is missing because it holds the colon. Position 5 is the place after the last cell,
  // column 45, and position 6 is held there as well.
  const int columns[] = {40, 41, 43, 44, 45, 45};
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(time.ColumnOf(n), columns[n - 1]) << n;
}

TEST_F(PictureFieldTest, ShowsTheValueThroughThePicture) {
  PictureField time(40, 5, "##:##");
  time.SetValue("1230");
  time.Draw(kNormal);
  EXPECT_EQ(Shown(), "12:30");
  // Unfocused, the colon in column 42 has the same colour as the digits.
  for (int col = 40; col <= 44; ++col) EXPECT_EQ(m.AttrAt(col, 5), 48);
  EXPECT_EQ(time.Value(), "1230");

  // Focused: cell by cell, the literal in the literal colour.
  time.Draw(kFocused);
  EXPECT_EQ(Shown(), "12:30");
  EXPECT_EQ(m.AttrAt(40, 5), 31);
  EXPECT_EQ(m.AttrAt(42, 5), 23);
  EXPECT_EQ(m.AttrAt(44, 5), 31);

  // An empty value still shows the colon, focused or not; only the input cells are filled.
  PictureField empty(40, 5, "##:##");
  for (DisplayMode mode : {kFocused, kNormal}) {
    empty.Draw(mode);
    EXPECT_EQ(Shown(), std::string(2, kFill) + ":" + std::string(2, kFill));
  }
}

TEST_F(PictureFieldTest, CursorSkipsTheLiterals) {
  PictureField time(40, 5, "##:##");
  time.SetValue("1230");
  time.Enter(0, 0, 0);
  // The column after Enter comes first, so the five moves to the right make six entries, and those
  // to the left start at index 6.
  std::vector<int> seen{ScreenCursorColumn()};
  for (int i = 0; i < 5; ++i) {
    time.HandleKey(kKeyRight, 0, 0);
    seen.push_back(ScreenCursorColumn());
  }
  // The step from 41 to 43 passes the colon, and the fifth Right stays at 45 because position 5 is
  // the last.
  EXPECT_EQ(seen, (std::vector<int>{40, 41, 43, 44, 45, 45}));
  EXPECT_EQ(time.CursorPos(), 5);
  for (int i = 0; i < 5; ++i) {
    time.HandleKey(kKeyLeft, 0, 0);
    seen.push_back(ScreenCursorColumn());
  }
  EXPECT_EQ(std::vector<int>(seen.begin() + 6, seen.end()), (std::vector<int>{44, 43, 41, 40, 40}));
  time.HandleKey(kKeyEnd, 0, 0);
  EXPECT_EQ(ScreenCursorColumn(), 45);
  time.HandleKey(kKeyHome, 0, 0);
  EXPECT_EQ(ScreenCursorColumn(), 40);
  EXPECT_EQ(time.CursorPos(), 1);
}

// One key typed into an empty picture with a single input cell.
struct AcceptCase {
  const char* picture;
  KeyCode key;
  const char* stored;  // nullptr: refused with a beep
};

TEST_F(PictureFieldTest, EachInputCellTakesItsCharacters) {
  // The @ cell takes letters and also the space, comma and semicolon, but no digit or minus. The !
  // cell turns a to z into capitals and keeps code 132, which is 0x84, as it is.
  const AcceptCase cases[] = {
      {"#", '0', "0"},  {"#", '9', "9"},  {"#", '-', "-"}, {"#", '.', "."},
      {"#", 'a', nullptr}, {"#", ',', nullptr}, {"#", ' ', nullptr},
      {"@", 'a', "a"},  {"@", 'Z', "Z"},  {"@", ' ', " "}, {"@", ',', ","},
      {"@", ';', ";"},  {"@", '5', nullptr}, {"@", '-', nullptr},
      {"!", 'a', "A"},  {"!", 'z', "Z"},  {"!", '5', "5"}, {"!", 132, "\x84"},
      {"*", 'a', "a"},  {"*", '%', "%"},
      {"x#", '5', "5"},  // a leading literal: the cursor starts on the input cell
  };
  for (const AcceptCase& c : cases) {
    const int beeps_before = Beeps();
    PictureField field(40, 5, c.picture);
    m.Key(c.key);
    RunForm({&field});
    // A refused key has a null pointer in stored, which must not reach the string comparison; the
    // value is then expected to be empty.
    EXPECT_EQ(field.Value(), c.stored ? c.stored : "") << c.picture << " " << c.key;
    EXPECT_EQ(Beeps() - beeps_before, c.stored ? 0 : 1) << c.picture << " " << c.key;
  }
}

TEST_F(PictureFieldTest, AllowedAndRefusedCharacters) {
  PictureField field(40, 5, "****");
  // The * cells would take the x; here the allowed set refuses it with a beep, and further down
  // the refused set does.
  field.SetAllowedChars("ABC");
  m.Type("AxB");
  RunForm({&field});
  EXPECT_EQ(field.Value(), "AB");
  EXPECT_EQ(Beeps(), 1);

  PictureField other(40, 5, "****");
  other.SetRefusedChars("x");
  m.Type("AxB");
  RunForm({&other});
  EXPECT_EQ(other.Value(), "AB");
  // The count runs on from the first field: one beep for each refused x.
  EXPECT_EQ(Beeps(), 2);
}

TEST_F(PictureFieldTest, TypingFillsTheInputCellsAndMovesOn) {
  PictureField start(40, 5, "##:##"), end(40, 7, "##:##");
  start.SetOptions(kOptionTypeOver | kOptionMoveOnFull);
  // The first four digits fill the input cells and the form moves on, so the fifth lands in the
  // second field.
  m.Type("09305");
  RunForm({&start, &end});
  EXPECT_EQ(start.Value(), "0930");
  EXPECT_EQ(Shown(), "09:30");
  EXPECT_EQ(form->Current(), &end);
  EXPECT_EQ(end.Value(), "5");
}

TEST_F(PictureFieldTest, DeleteAndBackspaceCloseUpTheInputCells) {
  // The digits close up while the colon keeps its column. In the second row two Rights lead from
  // column 40 to 43, and Backspace removes the 2 before the cursor and steps back over the colon
  // to 41.
  const struct {
    std::vector<KeyCode> keys;
    const char* value;
    std::string shown;
    int cursor_column;
  } cases[] = {
      {{kKeyDel}, "230", std::string("23:0") + kFill, 40},
      {{kKeyRight, kKeyRight, kKeyBackspace}, "130", std::string("13:0") + kFill, 41},
      {{kKeyEnd, kKeyBackspace}, "123", std::string("12:3") + kFill, 44},
      {{kKeyAltD}, "", std::string(2, kFill) + ":" + std::string(2, kFill), 40},
  };
  for (const auto& c : cases) {
    PictureField time(40, 5, "##:##");
    time.SetValue("1230");
    Press(c.keys);
    RunForm({&time});
    EXPECT_EQ(time.Value(), c.value);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(CursorColumn(), c.cursor_column);
  }
}

TEST_F(PictureFieldTest, CaseConversionWhenUnfocusedOnly) {
  PictureField code(40, 5, "**-**");
  code.SetCase(kCaseUpper);
  code.SetCaseWhileEditing(true);
  code.SetValue("abcd");
  // Conversion while editing is switched on, yet a focused Draw leaves the set value alone; the
  // unfocused one converts the stored value as well as the screen.
  code.Draw(kFocused);
  EXPECT_EQ(Shown(), "ab-cd");
  EXPECT_EQ(code.Value(), "abcd");
  code.Draw(kNormal);
  EXPECT_EQ(Shown(), "AB-CD");
  EXPECT_EQ(code.Value(), "ABCD");
}

// A value longer than the input cells shows in the first cells only.
TEST_F(PictureFieldTest, LongValueShowsInTheInputCellsOnly) {
  Screen().WriteAt(45, 5, 7, ">");
  PictureField time(40, 5, "##:##");
  time.SetValue("123456");
  for (DisplayMode mode : {kFocused, kNormal}) {
    time.Draw(mode);
    EXPECT_EQ(m.Text(5, 40, 45), "12:34>");
  }
  // End stops after the fourth input cell although the value has six characters. The 7 finds no
  // free cell, so it beeps and changes nothing.
  Press({kKeyEnd, '7'});
  RunForm({&time});
  EXPECT_EQ(time.CursorPos(), 5);
  EXPECT_EQ(CursorColumn(), 45);
  EXPECT_EQ(time.Value(), "123456");
  EXPECT_EQ(Beeps(), 1);
  EXPECT_EQ(m.Text(5, 40, 45), "12:34>");
}

// Coming back to a full time field whose cursor was left after the last cell: typing
// over puts the new digit in the first cell.
TEST_F(PictureFieldTest, TypingOverWithTheCursorAfterThePicture) {
  PictureField start(40, 5, "##:##"), end(40, 7, "##:##");
  start.SetOptions(kOptionTypeOver | kOptionMoveOnFull);
  start.SetValue("1230");
  // End leaves the cursor at column 45, and Tab and Shift-Tab go out and back. The 0 then replaces
  // the whole of 1230, not just one digit.
  Press({kKeyEnd, kKeyTab, kKeyShiftTab, '0'});
  RunForm({&start, &end});
  EXPECT_EQ(form->Current(), &start);
  EXPECT_EQ(start.Value(), "0");
  EXPECT_EQ(Shown(), std::string("0") + kFill + ":" + std::string(2, kFill));
  EXPECT_EQ(Beeps(), 0);

  // Without typing over, the full field refuses the key.
  PictureField plain(40, 5, "##:##");
  plain.SetValue("1230");
  // Both keys beep: a is no character for a # cell, and 0 finds all four cells taken.
  Press({kKeyEnd, 'a', '0'});
  RunForm({&plain});
  EXPECT_EQ(plain.Value(), "1230");
  EXPECT_EQ(Beeps(), 2);
}

}  // namespace
}  // namespace zentrel
