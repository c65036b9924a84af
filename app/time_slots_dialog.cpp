#include "app/time_slots_dialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/field_rules.h"
#include "app/time_field.h"
#include "forms/form.h"
#include "forms/hot_key_item.h"
#include "forms/integer_field.h"
#include "input/key_code.h"
#include "screen/box.h"
#include "screen/screen_writer.h"

namespace zentrel {

namespace {

constexpr uint8_t kPanelAttr = 79;     // white on red
constexpr uint8_t kHeadingAttr = 78;   // yellow on red
constexpr uint8_t kSlotNameAttr = 74;  // light green on red
constexpr uint8_t kKeyHelpAttr = 30;   // yellow on blue

constexpr int kStartColumn = 40;
constexpr int kEndColumn = 47;
constexpr int kGroupColumn = 54;
constexpr int kGroupWidth = 3;

// Slot n (1 to 4) sits on row 8 + 2n.
constexpr int RowOfSlot(int slot) { return 8 + 2 * slot; }

// The first key typed replaces the old time; the last digit moves on.
constexpr FieldOptions kTimeOptions = kOptionTypeOver | kOptionMoveOnFull;
// The end of slot 3 does not move on by itself.
constexpr FieldOptions kTimeOptionsNoMoveOn = kOptionTypeOver;
constexpr FieldOptions kGroupOptions = kOptionTypeOver;

void DrawPanel() {
  FilledBox(20, 7, 59, 18, kPanelAttr, kFrameSingle);
  Screen().WriteAt(35, 7, kPanelAttr, " Time Slots ");
  Screen().WriteAt(40, 9, kHeadingAttr, "START   END   GRP");
  for (int slot = 1; slot <= ConfigRecord::kSlots; ++slot)
    Screen().WriteAt(26, RowOfSlot(slot), kSlotNameAttr, "Time Slot " + std::to_string(slot));
  Screen().FillRect(1, 25, 80, 25, kKeyHelpAttr, ' ');
  Screen().WriteAt(16, 25, kKeyHelpAttr, "Press ENTER to Save, ESC to Quit, Arrow keys to move");
}

}  // namespace

void TimeSlotsDialog(ConfigRecord& record) {
  DrawPanel();

  constexpr int kSlots = ConfigRecord::kSlots;
  std::array<std::unique_ptr<TimeField>, kSlots> starts;
  std::array<std::unique_ptr<TimeField>, kSlots> ends;
  std::array<std::unique_ptr<IntegerField>, kSlots> groups;
  for (int i = 0; i < kSlots; ++i) {
    const int slot = i + 1;
    const int row = RowOfSlot(slot);
    starts[i] = std::make_unique<TimeField>(kStartColumn, row, record.StartTime(slot), kTimeOptions);
    ends[i] = std::make_unique<TimeField>(kEndColumn, row, record.EndTime(slot),
                                          slot == 3 ? kTimeOptionsNoMoveOn : kTimeOptions);
    groups[i] = std::make_unique<IntegerField>(kGroupColumn, row, kGroupWidth);
    groups[i]->SetIntValue(record.Group(slot));
    groups[i]->SetOptions(kGroupOptions);
    groups[i]->SetRange(0, kLevelMaximum);
  }

  HotKeyItem keys;
  keys.SetKeys(kKeyDown, kKeyUp, kKeyEnter, kKeyEsc);

  // Down, Up and the move-on walk the slots in turn: start, end, group.
  Form form;
  form.Add(keys);
  for (int i = 0; i < kSlots; ++i) {
    form.Add(*starts[i]);
    form.Add(*ends[i]);
    form.Add(*groups[i]);
  }

  if (form.Run() != kFormFinish) return;
  // A time whose value was not changed keeps its bytes as they were read.
  for (int i = 0; i < kSlots; ++i) {
    if (starts[i]->Changed()) record.SetStartTime(i + 1, starts[i]->Value());
    if (ends[i]->Changed()) record.SetEndTime(i + 1, ends[i]->Value());
  }
  for (int i = 0; i < kSlots; ++i)
    record.SetGroup(i + 1, static_cast<uint8_t>(groups[i]->IntValue()));
}

}  // namespace zentrel
