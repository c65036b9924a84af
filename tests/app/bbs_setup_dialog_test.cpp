#include "app/bbs_setup_dialog.h"

#include <gtest/gtest.h>

#include "app/dialog_fixture.h"

namespace zentrel {
namespace {

using test::DefaultFileBytes;

// The check boxes at column 20, rows 8 to 11 (the list reaches row 13 and column 59); the
// numbers at column 45 of rows 13 to 15.
constexpr int kList = 20;
constexpr int BoxRow(int n) { return 7 + n; }
constexpr int kField = 45;
constexpr int kPortRow = 13, kTimeoutRow = 14, kLevelRow = 15;
// On disk.
constexpr std::size_t kVoice = 115, kBirth = 116, kFrontDoor = 117, kLogo = 118;
constexpr std::size_t kPort = 134, kTimeout = 135, kLevel = 136;

std::string BoxLine(bool checked, const std::string& text) {
  std::string s = std::string(checked ? "[X] " : "[ ] ") + text;
  return s + std::string(40 - s.size(), ' ');
}

class BbsSetupDialogTest : public test::DialogTest {};

TEST_F(BbsSetupDialogTest, OpensWithTheRecordsSwitchesAndNumbers) {
  Open('B');
  const uint64_t shown = Mark();
  m.Key(kKeyEsc);
  QuitWithoutSaving();
  EXPECT_EQ(Run(), 0);

  const auto& f = Before(shown);
  EXPECT_EQ(TextOf(f, 18, 7, 44),
            "\xDA" + std::string(14, '\xC4') + " BBS Setup " + std::string(17, '\xC4') + "\xBF");
  EXPECT_EQ(TextOf(f, 18, 17, 44), "\xC0" + std::string(42, '\xC4') + "\xD9");
  EXPECT_EQ(CellOf(f, 19, 16).attr, 79);
  EXPECT_EQ(TextOf(f, 1, 25, 80), std::string(9, ' ') +
                                      "SPACE to toggle, TAB to switch fields, F10 to Save, ESC to quit" +
                                      std::string(8, ' '));
  EXPECT_EQ(CellOf(f, 1, 25).attr, 30);

  // The defaults: only the FrontDoor switch is on. The list is current with its first box
  // highlighted and the cursor on that box's mark.
  EXPECT_EQ(TextOf(f, kList, BoxRow(1), 40), BoxLine(false, "Ask for Voice Phone"));
  EXPECT_EQ(TextOf(f, kList, BoxRow(2), 40), BoxLine(false, "Ask for Birth Date"));
  EXPECT_EQ(TextOf(f, kList, BoxRow(3), 40), BoxLine(false, "Show LOGO.ASC"));
  EXPECT_EQ(TextOf(f, kList, BoxRow(4), 40), BoxLine(true, "Log activity in FrontDoor(tm) format"));
  EXPECT_EQ(CellOf(f, 60, BoxRow(1)).ch, ' ');
  EXPECT_EQ(CellOf(f, 60, BoxRow(1)).attr, 79);
  EXPECT_EQ(CellOf(f, 59, BoxRow(1)).attr, 63);
  EXPECT_EQ(CellOf(f, 59, BoxRow(2)).attr, 48);
  EXPECT_EQ(CursorOf(f), std::make_pair(kList + 1, BoxRow(1)));

  const struct {
    int row, label_column;
    std::string label, value;
  } fields[] = {
      {kPortRow, 33, "FOSSIL Port", "0\xFA"},
      {kTimeoutRow, 26, "Timeout in minutes", "2\xFA"},
      {kLevelRow, 22, "Local logon Errorlevel", "0\xFA\xFA"},
  };
  for (const auto& field : fields) {
    SCOPED_TRACE(field.label);
    EXPECT_EQ(TextOf(f, field.label_column, field.row, field.label.size()), field.label);
    EXPECT_EQ(CellOf(f, 43, field.row).ch, static_cast<uint8_t>(field.label.back()));
    EXPECT_EQ(CellOf(f, 43, field.row).attr, 78);
    EXPECT_EQ(TextOf(f, kField, field.row, field.value.size() + 1), field.value + " ");
    EXPECT_EQ(CellOf(f, kField, field.row).attr, 48);
  }
}

TEST_F(BbsSetupDialogTest, TheThirdBoxIsTheLogoFlagNotTheFrontDoorFlag) {
  std::vector<uint8_t> file = DefaultFileBytes();
  file[kFrontDoor] = 0;  // both off
  PutFile(file);
  Open('B');
  m.Key(kKeyDown);
  m.Key(kKeyDown);
  m.Key(kKeySpace);
  m.Key(kKeyF10);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(SavedByte(kLogo), 1);
  EXPECT_EQ(SavedByte(kFrontDoor), 0);
  EXPECT_EQ(SavedByte(kVoice), 0);
  EXPECT_EQ(SavedByte(kBirth), 0);
}

TEST_F(BbsSetupDialogTest, F10SavesFromEveryItemAndEnterDoesNot) {
  // Each visit changes one thing and saves from another item.
  Open('B');
  m.Key(kKeySpace);  // voice phone on, from the list
  m.Key(kKeyF10);
  Open('B');
  m.Key(kKeyTab);
  m.Type("3");  // the port
  m.Key(kKeyF10);
  Open('B');
  m.Key(kKeyTab);
  m.Key(kKeyTab);
  m.Type("9");  // the time-out
  m.Key(kKeyF10);
  Open('B');
  m.Key(kKeyShiftTab);  // wraps to the local errorlevel
  m.Type("77");
  m.Key(kKeyF10);
  // Enter in the list moves on, and in a field does nothing.
  Open('B');
  m.Key(kKeySpace);  // voice phone off
  m.Key(kKeyEnter);
  m.Type("5");
  m.Key(kKeyEnter);
  const uint64_t after_enters = Mark();
  m.Key(kKeyEsc);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);

  const auto& f = Before(after_enters);
  EXPECT_EQ(TextOf(f, 33, 7, 11), " BBS Setup ");
  EXPECT_EQ(TextOf(f, kField, kPortRow, 2), "5\xFA");
  EXPECT_EQ(CursorOf(f), std::make_pair(kField + 1, kPortRow));
  EXPECT_EQ(SavedByte(kVoice), 1);
  EXPECT_EQ(SavedByte(kPort), 3);
  EXPECT_EQ(SavedByte(kTimeout), 9);
  EXPECT_EQ(SavedWord(kLevel), 77);
}

// Where the terminal keeps F10 for itself (GNOME Terminal's menu), Ctrl-S saves instead,
// from every item; the help line still names F10.
TEST_F(BbsSetupDialogTest, CtrlSSavesLikeF10FromEveryItem) {
  Open('B');
  m.Key(kKeySpace);  // voice phone on, from the list
  m.Key(kKeyCtrlS);
  Open('B');
  m.Key(kKeyTab);
  m.Type("4");  // the port
  const uint64_t typed = Mark();
  m.Key(kKeyCtrlS);
  Open('B');
  m.Key(kKeyShiftTab);  // the local errorlevel
  m.Type("12");
  m.Key(kKeyCtrlS);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(TextOf(Before(typed), 10, 25, 63),
            "SPACE to toggle, TAB to switch fields, F10 to Save, ESC to quit");
  EXPECT_EQ(SavedByte(kVoice), 1);
  EXPECT_EQ(SavedByte(kPort), 4);
  EXPECT_EQ(SavedWord(kLevel), 12);
}

TEST_F(BbsSetupDialogTest, ASignedNumberIsTakenButStoredAsZero) {
  std::vector<uint8_t> file = DefaultFileBytes();
  file[kPort] = 3;
  file[kLevel] = 7;
  PutFile(file);
  Open('B');
  m.Key(kKeyTab);
  m.Type("-1");
  m.Key(kKeyTab);  // no range: the field lets the focus go
  m.Key(kKeyTab);
  m.Type("-1");
  const uint64_t typed = Mark();
  m.Key(kKeyF10);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(TextOf(Before(typed), kField, kPortRow, 2), "-1");
  EXPECT_EQ(TextOf(Before(typed), kField, kLevelRow, 3), "-1\xFA");
  EXPECT_EQ(SavedByte(kPort), 0);
  EXPECT_EQ(SavedWord(kLevel), 0);
  EXPECT_EQ(SavedByte(kTimeout), 2);
}

TEST_F(BbsSetupDialogTest, ClicksToggleTheBoxUnderTheMouse) {
  Open('B');
  m.Click(30, BoxRow(2));  // the list is current: box 2 on
  m.Click(30, 12);         // below the last box: nothing
  m.Key(kKeyTab);
  m.Click(kList + 1, BoxRow(3));  // from the port: the list again, box 3 on
  const uint64_t clicked = Mark();
  m.Key(kKeyF10);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  const auto& f = Before(clicked);
  EXPECT_EQ(TextOf(f, kList, BoxRow(3), 40), BoxLine(true, "Show LOGO.ASC"));
  EXPECT_EQ(CursorOf(f), std::make_pair(kList + 1, BoxRow(3)));
  EXPECT_EQ(SavedByte(kVoice), 0);
  EXPECT_EQ(SavedByte(kBirth), 1);
  EXPECT_EQ(SavedByte(kFrontDoor), 1);
  EXPECT_EQ(SavedByte(kLogo), 1);
}

TEST_F(BbsSetupDialogTest, EscKeepsEverySwitchAndNumber) {
  Open('B');
  for (int n = 0; n < 4; ++n) {
    m.Key(kKeySpace);
    m.Key(kKeyDown);
  }
  m.Key(kKeyTab);
  m.Type("9");
  m.Key(kKeyTab);
  m.Type("0");
  m.Key(kKeyEsc);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(), DefaultFileBytes());
}

TEST_F(BbsSetupDialogTest, LoadedValuesGoBackExactly) {
  // A flag byte other than 0 and 1 shows as on; numbers wider than their fields show what
  // fits.
  std::vector<uint8_t> file = DefaultFileBytes();
  file[kVoice] = 2;
  file[kFrontDoor] = 0;
  file[kLogo] = 1;
  file[kPort] = 255;
  file[kTimeout] = 0;
  file[kLevel] = 0x10;  // 10000
  file[kLevel + 1] = 0x27;
  PutFile(file);
  Open('B');
  const uint64_t shown = Mark();
  m.Key(kKeyF10);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  const auto& f = Before(shown);
  EXPECT_EQ(TextOf(f, kList, BoxRow(1), 4), "[X] ");
  EXPECT_EQ(TextOf(f, kList, BoxRow(3), 4), "[X] ");
  EXPECT_EQ(TextOf(f, kList, BoxRow(4), 4), "[ ] ");
  EXPECT_EQ(TextOf(f, kField, kPortRow, 3), "25 ");
  EXPECT_EQ(TextOf(f, kField, kTimeoutRow, 3), "0\xFA ");
  EXPECT_EQ(TextOf(f, kField, kLevelRow, 4), "100 ");
  EXPECT_EQ(FileBytes(), file);
}

// A number wider than its field, typed over in part, must fit the field's digits once it
// is changed: 255 with its 2 typed over as 5 is 555, above 99.
TEST_F(BbsSetupDialogTest, AChangedNumberMustFitItsDigits) {
  std::vector<uint8_t> file = DefaultFileBytes();
  file[kPort] = 255;
  PutFile(file);
  Open('B');
  m.Key(kKeyTab);  // the port, cursor on its first digit
  m.Key('5');
  m.Key(kKeyF10);  // refused: the range box
  m.Key(kKeyEnter);  // closes it
  const uint64_t after_box = Mark();
  m.Key(kKeyAltD);
  m.Type("42");
  m.Key(kKeyF10);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_NE(FrameShowing(" The number you entered is out of range. "), nullptr);
  EXPECT_NE(FrameShowing(" 0 - 99"), nullptr);
  EXPECT_EQ(CursorOf(Before(after_box)).second, kPortRow);
  EXPECT_EQ(SavedByte(kPort), 42);
}

}  // namespace
}  // namespace zentrel
