/*
 * Drives the dialog that edits eight errorlevels, one per line speed, with scripted keys, and
 * checks its screens and the words in the saved file. A third digit moves the focus on by itself,
 * so the scripts need Down only after shorter entries. Moving on checks the range of the field
 * being left, while Esc drops the edits. Tests of what is stored quit with saving, because the
 * file then shows what the dialog handed over.
 */
#include "app/errorlevels_dialog.h"

#include <gtest/gtest.h>

#include "app/dialog_fixture.h"

namespace zentrel {
namespace {

using test::DefaultFileBytes;

// Errorlevel n (0 for 38400 bps to 7 for 300 bps): its field at column 55, 3 wide, on row
// 6 + 2n; on disk the word at 274 + 2n.
constexpr int kField = 55;
constexpr int Row(int n) { return 6 + 2 * n; }
// Low byte first; the last word starts at 288 and ends the 290-byte file.
constexpr std::size_t Offset(int n) { return static_cast<std::size_t>(274 + 2 * n); }

class ErrorlevelsDialogTest : public test::DialogTest {};

TEST_F(ErrorlevelsDialogTest, DrawsItsPanelWithTheSpeedsAndLevels) {
  std::vector<uint8_t> file = DefaultFileBytes();
  file[Offset(3)] = 17;
  PutFile(file);
  Open('E');
  const uint64_t shown = Mark();
  m.Key(kKeyEsc);
  QuitWithoutSaving();
  EXPECT_EQ(Run(), 0);

  const auto& f = Before(shown);
  EXPECT_EQ(TextOf(f, 40, 4, 21), "\xDA\xC4\xC4\xC4 Errorlevels \xC4\xC4\xC4\xBF");
  EXPECT_EQ(TextOf(f, 40, 22, 21), "\xC0" + std::string(19, '\xC4') + "\xD9");
  EXPECT_EQ(CellOf(f, 50, 4).attr, 79);
  EXPECT_EQ(CellOf(f, 41, 5).attr, 79);
  EXPECT_EQ(TextOf(f, 1, 25, 80), std::string(17, ' ') +
                                      "Press ENTER to Save, ESC to Quit, Arrow keys to move" +
                                      std::string(11, ' '));
  EXPECT_EQ(CellOf(f, 80, 25).attr, 30);
  const char* speeds[] = {"38400 bps", "19200 bps", "14400 bps", "9600 bps",
                          "4800 bps",  "2400 bps",  "1200 bps",  "300 bps"};
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(speeds[n]);
    const std::string speed = speeds[n];
    // Right-aligned to end at column 51: the nine characters of "38400 bps" start at 43, the seven
    // of "300 bps" at 45.
    const int column = 52 - static_cast<int>(speed.size());
    EXPECT_EQ(TextOf(f, column, Row(n), speed.size()), speed);
    EXPECT_EQ(CellOf(f, column - 1, Row(n)).ch, ' ');
    EXPECT_EQ(CellOf(f, column, Row(n)).attr, 74);
    // A level of 0 shows as 0, the empty cells as spaces.
    EXPECT_EQ(TextOf(f, kField, Row(n), 3), n == 3 ? "17 " : "0  ");
    EXPECT_EQ(CellOf(f, kField + 2, Row(n)).attr, n == 0 ? 31 : 48);
  }
  EXPECT_EQ(CursorOf(f), std::make_pair(kField, Row(0)));
}

TEST_F(ErrorlevelsDialogTest, TheThirdDigitMovesOnToTheNextSpeed) {
  Open('E');
  m.Type("123");
  const uint64_t typed = Mark();
  m.Key(kKeyEsc);
  QuitWithoutSaving();
  EXPECT_EQ(Run(), 0);
  const auto& f = Before(typed);
  EXPECT_EQ(TextOf(f, kField, Row(0), 3), "123");
  EXPECT_EQ(CellOf(f, kField, Row(0)).attr, 48);
  EXPECT_EQ(CursorOf(f), std::make_pair(kField, Row(1)));
  EXPECT_EQ(CellOf(f, kField, Row(1)).attr, 31);
}

TEST_F(ErrorlevelsDialogTest, ALevelAboveTheRangeIsRefusedAndKeepsTheFocus) {
  Open('E');
  m.Type("300");  // the move-on checks the range first
  const uint64_t box = Mark();
  m.Key(kKeyEnter);  // closes the box
  const uint64_t after_box = Mark();
  m.Key(kKeyDown);  // refused again
  const uint64_t second_box = Mark();
  m.Key(kKeyEsc);  // closes the box
  // Esc is not held up by the range check, though the field still contains 300.
  m.Key(kKeyEsc);  // leaves the dialog
  QuitAndSave();
  EXPECT_EQ(Run(), 0);

  for (uint64_t t : {box, second_box}) {
    bool found = false;
    for (int row = 1; row <= 25; ++row)
      found = found || RowOf(Before(t), row).find(" The number you entered is out of range. ") != std::string::npos;
    EXPECT_TRUE(found) << "no range box before " << t;
  }
  const auto& back = Before(after_box);
  EXPECT_EQ(TextOf(back, kField, Row(0), 3), "300");
  EXPECT_EQ(CursorOf(back), std::make_pair(kField + 3, Row(0)));
  EXPECT_EQ(TextOf(back, 43, Row(0), 9), "38400 bps");
  EXPECT_EQ(FileBytes(), DefaultFileBytes());
}

TEST_F(ErrorlevelsDialogTest, EnterStoresEveryLevelAsAWord) {
  Open('E');
  // The literals join into 1232557: 123 fills the first field and moves on, 255 does the same in
  // the second, and 7 stays alone in the third until Down is pressed. 255 is also the highest
  // level accepted.
  m.Type("123" "255" "7");
  m.Key(kKeyDown);
  m.Key(kKeyDown);  // 9600 stays 0
  m.Type("99");
  m.Key(kKeyDown);
  m.Type("1");
  m.Key(kKeyDown);
  m.Type("2");
  m.Key(kKeyDown);
  m.Type("3");
  m.Key(kKeyEnter);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  const int levels[] = {123, 255, 7, 0, 99, 1, 2, 3};
  for (int n = 0; n < 8; ++n) EXPECT_EQ(SavedWord(Offset(n)), levels[n]) << n;
  EXPECT_EQ(FileBytes().size(), 290u);
}

TEST_F(ErrorlevelsDialogTest, EscStoresNone) {
  Open('E');
  m.Type("1");
  m.Key(kKeyDown);
  // 200 fills the second field and moves on, so the 3 lands in the third: three fields have
  // changed when Esc comes.
  m.Type("200" "3");
  m.Key(kKeyEsc);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(), DefaultFileBytes());
}

TEST_F(ErrorlevelsDialogTest, ALoadedLevelWiderThanItsFieldShowsWhatFitsAndGoesBackExactly) {
  std::vector<uint8_t> file = DefaultFileBytes();
  // 1000 is 0x03E8, stored as 0xE8 and then 3. The last level becomes 65535, the largest a word
  // can hold.
  file[Offset(1)] = 1000 & 0xFF;
  file[Offset(1) + 1] = 1000 >> 8;
  file[Offset(7)] = 0xFF;
  file[Offset(7) + 1] = 0xFF;
  PutFile(file);
  Open('E');
  const uint64_t shown = Mark();
  m.Key(kKeyEnter);  // from the 38400 field, which holds a valid level
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  // Four cells are read from a field of three, so the blank at the end shows that the fourth digit
  // does not spill over.
  EXPECT_EQ(TextOf(Before(shown), kField, Row(1), 4), "100 ");
  EXPECT_EQ(TextOf(Before(shown), kField, Row(7), 4), "655 ");
  // An unedited level must not be taken from its shortened text: 1000 returns as 1000, not as the
  // 100 on screen.
  EXPECT_EQ(FileBytes(), file);
}

}  // namespace
}  // namespace zentrel
