#include "app/time_slots_dialog.h"

#include <gtest/gtest.h>

#include "app/dialog_fixture.h"
#include "support/param_names.h"

namespace zentrel {
namespace {

using test::DefaultFileBytes;

// Slot n sits on row 8 + 2n: its start time at column 40, its end time at 47, its group
// at 54. On disk the start times begin at 6 (n - 1), the end times at 24 + 6 (n - 1), the
// groups at 129 + n.
constexpr int Row(int slot) { return 8 + 2 * slot; }
constexpr int kStart = 40, kEnd = 47, kGroup = 54;
constexpr std::size_t StartOffset(int slot) { return static_cast<std::size_t>(6 * (slot - 1)); }
constexpr std::size_t EndOffset(int slot) { return 24 + StartOffset(slot); }
constexpr std::size_t GroupOffset(int slot) { return static_cast<std::size_t>(129 + slot); }

class TimeSlotsDialogTest : public test::DialogTest {};

TEST_F(TimeSlotsDialogTest, DrawsItsPanelWithTheRecordsTimesAndGroups) {
  std::vector<uint8_t> file = FileWith({{StartOffset(2), "23:59"}, {EndOffset(4), "07:05"}});
  file[GroupOffset(3)] = 200;
  PutFile(file);
  Open('Z');
  const uint64_t shown = Mark();
  m.Key(kKeyEsc);
  QuitWithoutSaving();
  EXPECT_EQ(Run(), 0);

  const auto& f = Before(shown);
  EXPECT_EQ(TextOf(f, 20, 7, 40),
            "\xDA" + std::string(14, '\xC4') + " Time Slots " + std::string(12, '\xC4') + "\xBF");
  EXPECT_EQ(TextOf(f, 20, 18, 2), "\xC0\xC4");
  EXPECT_EQ(CellOf(f, 59, 18).ch, 0xD9);
  EXPECT_EQ(CellOf(f, 35, 7).attr, 79);
  EXPECT_EQ(TextOf(f, 40, 9, 17), "START   END   GRP");
  EXPECT_EQ(CellOf(f, 40, 9).attr, 78);
  for (int slot = 1; slot <= 4; ++slot) {
    EXPECT_EQ(TextOf(f, 26, Row(slot), 11), "Time Slot " + std::to_string(slot));
    EXPECT_EQ(CellOf(f, 26, Row(slot)).attr, 74);
  }
  EXPECT_EQ(TextOf(f, 1, 25, 80), std::string(15, ' ') +
                                      "Press ENTER to Save, ESC to Quit, Arrow keys to move" +
                                      std::string(13, ' '));
  EXPECT_EQ(CellOf(f, 1, 25).attr, 30);
  EXPECT_EQ(CellOf(f, 80, 25).attr, 30);

  // The first start time is current: its digits in the focused colour, the colon in the
  // literal colour, the cursor on its first digit.
  EXPECT_EQ(TextOf(f, kStart, Row(1), 5), "00:00");
  EXPECT_EQ(CellOf(f, kStart, Row(1)).attr, 31);
  EXPECT_EQ(CellOf(f, kStart + 2, Row(1)).attr, 23);
  EXPECT_EQ(CursorOf(f), std::make_pair(kStart, Row(1)));
  EXPECT_EQ(TextOf(f, kStart, Row(2), 5), "23:59");
  EXPECT_EQ(CellOf(f, kStart, Row(2)).attr, 48);
  EXPECT_EQ(TextOf(f, kEnd, Row(4), 5), "07:05");
  EXPECT_EQ(TextOf(f, kGroup, Row(3), 3), "200");
  EXPECT_EQ(TextOf(f, kGroup, Row(1), 3), "0\xFA\xFA");
  EXPECT_EQ(CellOf(f, kGroup, Row(1)).attr, 48);
}

TEST_F(TimeSlotsDialogTest, EnterStoresEveryTimeAndGroupAndTheFileHoldsThemAsHoursAndMinutes) {
  Open('Z');
  // Each time moves on after its fourth digit, except the end of slot 3; the groups do not.
  m.Type("0800" "1730");
  m.Type("1");
  m.Key(kKeyDown);
  m.Type("1800" "2359");
  m.Type("255");
  m.Key(kKeyDown);
  m.Type("0000" "0600");
  m.Key(kKeyDown);
  m.Type("42");
  m.Key(kKeyDown);
  m.Type("1959" "1234");
  m.Type("7");
  m.Key(kKeyEnter);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);

  const char* starts[] = {"0800", "1800", "0000", "1959"};
  const char* ends[] = {"1730", "2359", "0600", "1234"};
  const int groups[] = {1, 255, 42, 7};
  for (int slot = 1; slot <= 4; ++slot) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(SavedString(StartOffset(slot)), std::string(starts[slot - 1]).insert(2, ":"));
    EXPECT_EQ(SavedString(EndOffset(slot)), std::string(ends[slot - 1]).insert(2, ":"));
    EXPECT_EQ(SavedByte(GroupOffset(slot)), groups[slot - 1]);
  }
  // Everything else as it was.
  std::vector<uint8_t> rest = FileBytes();
  const std::vector<uint8_t> defaults = DefaultFileBytes();
  ASSERT_EQ(rest.size(), 290u);
  EXPECT_TRUE(std::equal(rest.begin() + 48, rest.begin() + 130, defaults.begin() + 48));
  EXPECT_TRUE(std::equal(rest.begin() + 134, rest.end(), defaults.begin() + 134));
}

TEST_F(TimeSlotsDialogTest, TheLastDigitMovesOnExceptAtTheEndOfSlotThree) {
  Open('Z');
  m.Type("1234");
  const uint64_t after_slot1_start = Mark();
  for (int i = 0; i < 6; ++i) m.Key(kKeyDown);  // to the end of slot 3
  m.Type("1234");
  const uint64_t after_slot3_end = Mark();
  m.Key('5');  // the field is full: a beep
  const uint64_t after_fifth = Mark();
  m.Key(kKeyEsc);
  QuitWithoutSaving();
  EXPECT_EQ(Run(), 0);

  EXPECT_EQ(CursorOf(Before(after_slot1_start)), std::make_pair(kEnd, Row(1)));
  EXPECT_EQ(TextOf(Before(after_slot1_start), kStart, Row(1), 5), "12:34");
  // The cursor stays behind the last digit of the field, not on the group.
  EXPECT_EQ(CursorOf(Before(after_slot3_end)), std::make_pair(kEnd + 5, Row(3)));
  EXPECT_EQ(TextOf(Before(after_slot3_end), kEnd, Row(3), 5), "12:34");
  EXPECT_EQ(BeepsFrom(after_slot3_end), 1);
  EXPECT_EQ(CursorOf(Before(after_fifth)), std::make_pair(kEnd + 5, Row(3)));
  EXPECT_EQ(TextOf(Before(after_fifth), kGroup, Row(3), 3), "0\xFA\xFA");
}

TEST_F(TimeSlotsDialogTest, DownFromTheLastGroupWrapsToTheFirstStartAndUpWrapsBack) {
  Open('Z');
  for (int i = 0; i < 11; ++i) m.Key(kKeyDown);
  const uint64_t on_last = Mark();
  m.Key(kKeyDown);
  const uint64_t wrapped = Mark();
  m.Key(kKeyUp);
  const uint64_t back = Mark();
  m.Key(kKeyEsc);
  QuitWithoutSaving();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(CursorOf(Before(on_last)), std::make_pair(kGroup, Row(4)));
  EXPECT_EQ(CursorOf(Before(wrapped)), std::make_pair(kStart, Row(1)));
  EXPECT_EQ(CellOf(Before(wrapped), kStart, Row(1)).attr, 31);
  EXPECT_EQ(CellOf(Before(wrapped), kGroup, Row(4)).attr, 48);
  EXPECT_EQ(CursorOf(Before(back)), std::make_pair(kGroup, Row(4)));
}

TEST_F(TimeSlotsDialogTest, AGroupAboveTheRangeIsRefusedAndKeepsTheFocus) {
  Open('Z');
  m.Key(kKeyDown);
  m.Key(kKeyDown);  // the group of slot 1
  m.Type("256");
  m.Key(kKeyEnter);  // refused: the range box
  const uint64_t box = Mark();
  m.Key(kKeyEnter);  // closes the box
  const uint64_t after_box = Mark();
  m.Key(kKeyBackspace);
  m.Key('5');  // 255
  m.Key(kKeyEnter);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);

  const auto& shown = Before(box);
  bool found = false;
  for (int row = 1; row <= 25; ++row)
    found = found || RowOf(shown, row).find(" The number you entered is out of range. ") != std::string::npos;
  EXPECT_TRUE(found) << "no range box";
  EXPECT_NE(FrameShowing(" 0 - 255"), nullptr);
  // The box is gone, the field keeps the focus and its text.
  const auto& back = Before(after_box);
  EXPECT_EQ(CursorOf(back), std::make_pair(kGroup + 3, Row(1)));
  EXPECT_EQ(TextOf(back, kGroup, Row(1), 3), "256");
  EXPECT_EQ(TextOf(back, 26, Row(1), 11), "Time Slot 1");
  EXPECT_EQ(record.Group(1), 255);
  EXPECT_EQ(SavedByte(GroupOffset(1)), 255);
}

TEST_F(TimeSlotsDialogTest, AnEmptiedTimeIsStoredEmptyAndSavedAsALoneColon) {
  Open('Z');
  m.Key(kKeyAltD);
  m.Key(kKeyEnter);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(SavedString(StartOffset(1)), ":");
  EXPECT_EQ(SavedString(EndOffset(1)), "00:00");
}

TEST_F(TimeSlotsDialogTest, EscDiscardsEveryEdit) {
  Open('Z');
  m.Type("1111" "2222" "3");
  m.Key(kKeyDown);
  m.Type("0444");
  m.Key(kKeyAltD);
  m.Key(kKeyUp);
  m.Key(kKeyEsc);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FileBytes(), DefaultFileBytes());
}

TEST_F(TimeSlotsDialogTest, UneditedValuesGoBackExactly) {
  // Odd times as a file may hold them (no valid time of day) and a high group.
  std::vector<uint8_t> file = FileWith({{StartOffset(1), "99:99"}, {EndOffset(2), "1-:.5"},
                                        {StartOffset(3), "12"}, {EndOffset(4), ""}});
  file[GroupOffset(2)] = 250;
  PutFile(file);
  Open('Z');
  const uint64_t shown = Mark();
  m.Key(kKeyEnter);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(TextOf(Before(shown), kStart, Row(1), 5), "99:99");
  EXPECT_EQ(TextOf(Before(shown), kEnd, Row(2), 5), "1-:.5");
  EXPECT_EQ(TextOf(Before(shown), kStart, Row(3), 5), "12:\xFA\xFA");
  // Saving gives every time that was not changed its bytes back as they were read.
  EXPECT_EQ(FileBytes(), file);
}

// What the end time of slot 3 (which does not move on by itself) keeps of what is typed
// into it, or of the bytes the file held when nothing is typed.
struct TimeInput {
  const char* name;
  std::vector<uint8_t> file_field;  // length byte and five bytes; empty: 00:00
  std::vector<uint16_t> keys;       // after entering the field
  bool refused;                     // the " Invalid Input! " box; the form goes on
  std::vector<uint8_t> saved_field;  // empty: the field as the file held it
};

std::ostream& operator<<(std::ostream& os, const TimeInput& c) { return os << c.name; }

std::vector<uint16_t> Keys(const std::string& typed) { return {typed.begin(), typed.end()}; }
std::vector<uint8_t> Field(const std::string& s) {
  std::vector<uint8_t> b(6, 0);
  b[0] = static_cast<uint8_t>(s.size());
  for (std::size_t i = 0; i < s.size() && i < 5; ++i) b[i + 1] = static_cast<uint8_t>(s[i]);
  return b;
}

const TimeInput kTimeInputs[] = {
    {"three_digits_300", {}, Keys("300"), true, {}},
    {"hours_and_minutes_too_high_2570", {}, Keys("2570"), true, {}},
    {"hour_24_2400", {}, Keys("2400"), true, {}},
    {"sign_and_point", {}, Keys("-."), true, {}},
    {"digits_and_sign_1_5", {}, Keys("1-.5"), true, {}},
    {"last_minute_2359", {}, Keys("2359"), false, Field("23:59")},
    {"midnight_0000", Field("12:30"), Keys("0000"), false, Field("00:00")},
    {"emptied", {}, {kKeyAltD}, false, Field(":")},
    {"untouched_odd_bytes", {5, '2', '5', ':', '7', '0'}, {}, false, {}},
    {"untouched_empty", {0, 'x', 'y', 0, 0, 0}, {}, false, {}},
    {"typed_as_it_was_2570", {5, '2', '5', ':', '7', '0'}, Keys("2570"), false, {}},
};

class TimeInputTest : public TimeSlotsDialogTest, public ::testing::WithParamInterface<TimeInput> {};

TEST_P(TimeInputTest, KeepsOnlyTimesOfDay) {
  const TimeInput& c = GetParam();
  std::vector<uint8_t> file = DefaultFileBytes();
  if (!c.file_field.empty()) std::copy(c.file_field.begin(), c.file_field.end(), file.begin() + EndOffset(3));
  PutFile(file);
  Open('Z');
  for (int i = 0; i < 7; ++i) m.Key(kKeyDown);  // the end of slot 3
  for (const uint16_t key : c.keys) m.Key(key);
  m.Key(kKeyEnter);
  const uint64_t after_enter = Mark();
  if (c.refused) {
    m.Key(kKeyEnter);  // closes the box
    const uint64_t after_box = Mark();
    m.Key(kKeyEsc);  // the dialog was not left: Esc leaves it now
    QuitAndSave();
    EXPECT_EQ(Run(), 0);
    EXPECT_NE(FrameShowing(" The time you entered is not a time of day. "), nullptr);
    EXPECT_NE(FrameShowing(" 00:00 - 23:59"), nullptr);
    EXPECT_EQ(TextOf(Before(after_box), 26, Row(3), 11), "Time Slot 3");
    EXPECT_EQ(CursorOf(Before(after_box)).second, Row(3));
    EXPECT_EQ(FileBytes(), file);
    return;
  }
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(FrameShowing(" Invalid Input! "), nullptr);
  EXPECT_NE(FrameShowing("Zentrel v3.04 Setup Menu"), nullptr);
  EXPECT_LT(after_enter, m.at_ms);
  // The field holds the time kept (the bytes behind its length aside), or the bytes the
  // file held; every other byte is the file's.
  std::vector<uint8_t> saved = FileBytes();
  ASSERT_EQ(saved.size(), 290u);
  const auto field = saved.begin() + static_cast<std::ptrdiff_t>(EndOffset(3));
  if (c.saved_field.empty()) {
    EXPECT_EQ(std::vector<uint8_t>(field, field + 6), c.file_field.empty() ? Field("00:00") : c.file_field);
  } else {
    const std::size_t used = 1u + c.saved_field[0];
    EXPECT_EQ(std::vector<uint8_t>(field, field + static_cast<std::ptrdiff_t>(used)),
              std::vector<uint8_t>(c.saved_field.begin(), c.saved_field.begin() + static_cast<std::ptrdiff_t>(used)));
  }
  std::copy(file.begin() + static_cast<std::ptrdiff_t>(EndOffset(3)),
            file.begin() + static_cast<std::ptrdiff_t>(EndOffset(3)) + 6, field);
  EXPECT_EQ(saved, file);
}

INSTANTIATE_TEST_SUITE_P(Typed, TimeInputTest, ::testing::ValuesIn(kTimeInputs), test::ByCaseName());

TEST_F(TimeSlotsDialogTest, ARefusedTimeMendedIsKept) {
  Open('Z');
  m.Type("2570");  // the fourth digit moves on: refused at once
  m.Key(kKeyEnter);  // closes the box
  for (int i = 0; i < 4; ++i) m.Key(kKeyBackspace);
  m.Type("2350");  // moves on now
  m.Key(kKeyEnter);
  QuitAndSave();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(SavedString(StartOffset(1)), "23:50");
}

}  // namespace
}  // namespace zentrel
