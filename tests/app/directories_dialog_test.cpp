/*
 * Drives the whole program into the directories dialog and checks its screen, its keys and mouse,
 * and the bytes its four paths become in the saved file. A test first queues all its input, noting
 * moments with Mark(), and only then calls Run(), which plays the input through to the program's
 * end. Screens, beeps and file contents can be examined only after that, with Before(mark) picking
 * the screen as it stood at a noted moment. The queued input must therefore also leave the dialog
 * and quit from the main menu.
 */
#include "app/directories_dialog.h"

#include <gtest/gtest.h>

#include "app/dialog_fixture.h"

namespace zentrel {
namespace {

using test::DefaultFileBytes;

// The four fields at column 35, 40 wide (the mailer 12), on rows 10 to 16; on disk at
// these offsets.
constexpr int kField = 35;
constexpr int kUserRow = 10, kTextRow = 12, kLogRow = 14, kMailerRow = 16;
// The order on disk differs from the screen: the log path is stored before the text path but shown
// below it. Each field is a length byte plus its room, so 138 + 41 = 179, and the mailer's 13
// bytes end just before 274.
constexpr std::size_t kUserOffset = 138, kLogOffset = 179, kTextOffset = 220, kMailerOffset = 261;

const std::string kFill(1, '\xFA');

// A field's cells: the text, then the fill character.
std::string Shown(const std::string& text, std::size_t width = 40) {
  // Pads but never cuts: "C:\RA\" becomes 6 characters and 34 fills, while a text longer than the
  // width comes back whole.
  std::string s = text;
  while (s.size() < width) s += kFill;
  return s;
}

class DirectoriesDialogTest : public test::DialogTest {};

TEST_F(DirectoriesDialogTest, DrawsItsPanelLabelsAndPaths) {
  Open('D');
  const uint64_t shown = Mark();
  m.Key(kKeyEsc);
  QuitWithoutSaving();
  EXPECT_EQ(Run(), 0);

  const auto& f = Before(shown);
  // The panel spans 73 columns, 5 to 77: corner, 25 lines, a title of 18, 28 lines, corner.
  EXPECT_EQ(TextOf(f, 5, 8, 73),
            "\xDA" + std::string(25, '\xC4') + " Directories/Path " + std::string(28, '\xC4') + "\xBF");
  EXPECT_EQ(TextOf(f, 5, 18, 73), "\xC0" + std::string(10, '\xC4') +
                                      " Press ENTER to Save, ESC to Quit, Arrow keys to move " +
                                      std::string(7, '\xC4') + "\xD9");
  EXPECT_EQ(CellOf(f, 5, 18).attr, 79);
  EXPECT_EQ(CellOf(f, 6, 9).attr, 79);

  struct Line {
    int row;
    int label_column;
    std::string label;
    std::string path;
    std::size_t width;
  };
  const Line lines[] = {
      {kUserRow, 8, "USERS.BBS/USERSXI.BBS Path", "C:\\RA\\MSGBASE\\", 40},
      {kTextRow, 18, "RA TextFile Path", "C:\\RA\\TEXTFILES\\", 40},
      {kLogRow, 10, "RA logfile path/filename", "C:\\RA\\RA.LOG", 40},
      {kMailerRow, 10, "Full Path/Name of mailer", "C:\\FD\\FD.EXE", 12},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.label);
    EXPECT_EQ(TextOf(f, l.label_column, l.row, l.label.size()), l.label);
    // Labels are right-aligned to end in column 33, which leaves one blank column before the field
    // at 35. The cell to the left of the label must be blank too, so nothing extra is drawn in
    // front.
    EXPECT_EQ(CellOf(f, 33, l.row).ch, static_cast<uint8_t>(l.label.back()));
    EXPECT_EQ(CellOf(f, l.label_column - 1, l.row).ch, ' ');
    EXPECT_EQ(TextOf(f, kField, l.row, l.width), Shown(l.path, l.width));
    if (l.width < 40) {
      // The mailer field ends at column 46; the 28 columns after it must be plain blanks, not fill
      // characters.
      EXPECT_EQ(TextOf(f, kField + 12, l.row, 28), std::string(28, ' '));
    }
  }
  // The first field is current: focused colours, its help on row 25 over the key-help
  // colours, the cursor on its first character.
  EXPECT_EQ(CellOf(f, kField, kUserRow).attr, 31);
  EXPECT_EQ(CellOf(f, 8, kUserRow).attr, 79);
  EXPECT_EQ(CellOf(f, kField, kTextRow).attr, 48);
  EXPECT_EQ(CellOf(f, 18, kTextRow).attr, 78);
  EXPECT_EQ(TextOf(f, 1, 25, 80), std::string(24, ' ') + "Drive/Path of RA Userfiles" + std::string(30, ' '));
  EXPECT_EQ(CellOf(f, 25, 25).attr, 30);
  EXPECT_EQ(CellOf(f, 1, 25).attr, 30);
  EXPECT_EQ(CursorOf(f), std::make_pair(kField, kUserRow));
}

TEST_F(DirectoriesDialogTest, TypedPathsTurnUpperCaseAndEnterStoresThemAll) {
  Open('D');
  m.Type("c:\\ra\\");
  const uint64_t typed = Mark();
  m.Key(kKeyDown);
  m.Type("d:\\text\\");
  m.Key(kKeyDown);
  m.Type("e:\\logs\\ra.log");
  m.Key(kKeyDown);
  m.Type("c:\\bt\\bt.exe");
  m.Key(kKeyEnter);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);

  // Upper case as it is typed; the first key replaced the old path.
  EXPECT_EQ(TextOf(Before(typed), kField, kUserRow, 40), Shown("C:\\RA\\"));
  // Six characters typed, so the cursor stands in the seventh cell, column 41.
  EXPECT_EQ(CursorOf(Before(typed)), std::make_pair(kField + 6, kUserRow));
  EXPECT_EQ(SavedString(kUserOffset), "C:\\RA\\");
  EXPECT_EQ(SavedString(kTextOffset), "D:\\TEXT\\");
  EXPECT_EQ(SavedString(kLogOffset), "E:\\LOGS\\RA.LOG");
  EXPECT_EQ(SavedString(kMailerOffset), "C:\\BT\\BT.EXE");
}

// "c:\binkley\b" is exactly twelve characters. What follows is refused key by key and not cut off
// later, so the screen, the reopened dialog and the saved file all agree.
TEST_F(DirectoriesDialogTest, TheMailerFieldTakesTwelveCharactersAndRefusesTheThirteenth) {
  Open('D');
  m.Key(kKeyUp);  // wraps to the mailer
  m.Type("c:\\binkley\\b");
  const uint64_t twelve = Mark();
  m.Type("t");  // the thirteenth: a beep, nothing typed
  const uint64_t thirteen = Mark();
  m.Type(".exe");
  m.Key(kKeyEnter);
  Open('D');
  const uint64_t again = Mark();
  m.Key(kKeyEsc);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(TextOf(Before(twelve), kField, kMailerRow, 12), "C:\\BINKLEY\\B");
  // One beep for the "t" and four for ".exe".
  EXPECT_EQ(BeepsFrom(twelve), 5);
  // Reads one column past the field to show that the refused character was not drawn there.
  EXPECT_EQ(TextOf(Before(thirteen), kField, kMailerRow, 13), "C:\\BINKLEY\\B ");
  // What the field showed is what was kept.
  EXPECT_EQ(TextOf(Before(again), kField, kMailerRow, 12), "C:\\BINKLEY\\B");
  EXPECT_EQ(SavedString(kMailerOffset), "C:\\BINKLEY\\B");
  // The bytes behind the mailer field belong to the first errorlevel and stay 0.
  EXPECT_EQ(SavedWord(274), 0);
  EXPECT_EQ(FileBytes().size(), 290u);
}

TEST_F(DirectoriesDialogTest, EachHelpTextReplacesTheLastWithoutRemnants) {
  Open('D');
  const uint64_t on_user = Mark();
  m.Key(kKeyDown);
  m.Key(kKeyDown);
  const uint64_t on_log = Mark();
  m.Key(kKeyDown);
  const uint64_t on_mailer = Mark();
  m.Key(kKeyUp);
  m.Key(kKeyUp);
  // Two steps up from the mailer lead over the log field to the text field, so a short help text
  // follows longer ones.
  const uint64_t on_text = Mark();
  m.Key(kKeyEsc);
  QuitWithoutSaving();
  EXPECT_EQ(Run(), 0);
  const struct {
    uint64_t at;
    std::string help;
  } cases[] = {
      {on_user, "Drive/Path of RA Userfiles"},
      {on_log, "RA Logfile name [Path optional]"},
      {on_mailer, "Mailer EXE name, eg C:\\BT\\BT.EXE"},
      {on_text, "Drive/Path of RA textfiles"},  // after the longer mailer help
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.help);
    const auto& f = Before(c.at);
    // The mailer help has 32 characters and the text path help 26, so without clearing, six old
    // characters would remain in columns 51 to 56. Comparing all 80 columns catches them.
    std::string row = std::string(24, ' ') + c.help;
    row += std::string(80 - row.size(), ' ');
    EXPECT_EQ(TextOf(f, 1, 25, 80), row);
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(CellOf(f, column, 25).attr, 30) << column;
  }
}

TEST_F(DirectoriesDialogTest, AClickOnALabelMovesTheFocusToItsField) {
  Open('D');
  // Column 20 lies within the label, which covers 18 to 33, and not on the field itself.
  m.Click(20, kTextRow);  // on "RA TextFile Path"
  const uint64_t clicked = Mark();
  m.Key(kKeyEsc);
  QuitWithoutSaving();
  EXPECT_EQ(Run(), 0);
  const auto& f = Before(clicked);
  EXPECT_EQ(CursorOf(f), std::make_pair(kField, kTextRow));
  EXPECT_EQ(CellOf(f, kField, kTextRow).attr, 31);
  EXPECT_EQ(CellOf(f, kField, kUserRow).attr, 48);
  EXPECT_EQ(TextOf(f, 25, 25, 26), "Drive/Path of RA textfiles");
}

// A lost button release must not leave the dialog waiting for the mouse. The keys still have to go
// to the text field, and the saved path must hold just what was typed, with nothing of the old
// one.
TEST_F(DirectoriesDialogTest, KeysAfterAPressWhoseReleaseNeverComesReachTheField) {
  Open('D');
  m.Mouse(kLeftButton, 20, kTextRow);  // on "RA TextFile Path"; the release is lost
  m.Key(kKeyAltD);
  m.Type("T:\\");
  m.Key(kKeyEnter);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(SavedString(kTextOffset), "T:\\");
}

TEST_F(DirectoriesDialogTest, EscKeepsEveryPath) {
  Open('D');
  m.Type("x:\\");
  m.Key(kKeyDown);
  m.Type("y:\\");
  m.Key(kKeyDown);
  m.Key(kKeyAltD);
  m.Key(kKeyDown);
  m.Type("z.exe");
  m.Key(kKeyEsc);
  // Saves on purpose: only a written file can show that the edits dropped by Esc never reached the
  // record.
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(), DefaultFileBytes());
}

TEST_F(DirectoriesDialogTest, LoadedPathsGoBackExactly) {
  // Lower case in the file is shown in upper case, and stored so when the user finishes.
  const std::string forty(40, 'P');
  // Forty characters fill the user path completely, which tests the field's upper limit; the cell
  // behind it must stay blank.
  PutFile(FileWith({{kUserOffset, forty}, {kLogOffset, "d:\\ra.log"}, {kMailerOffset, "FD.EXE"}}));
  Open('D');
  const uint64_t shown = Mark();
  m.Key(kKeyEnter);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(TextOf(Before(shown), kField, kUserRow, 40), forty);
  EXPECT_EQ(CellOf(Before(shown), kField + 40, kUserRow).ch, ' ');
  EXPECT_EQ(TextOf(Before(shown), kField, kLogRow, 40), Shown("D:\\RA.LOG"));
  // FileWith replaces only the length and the characters, so bytes behind the shorter paths are
  // the same in the input and here. The save has to keep them as they were, and only the case of
  // the log path may differ.
  std::vector<uint8_t> expected =
      FileWith({{kUserOffset, forty}, {kLogOffset, "D:\\RA.LOG"}, {kMailerOffset, "FD.EXE"}});
  EXPECT_EQ(FileBytes(), expected);
}

}  // namespace
}  // namespace zentrel
