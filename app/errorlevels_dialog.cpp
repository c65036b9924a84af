#include "app/errorlevels_dialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/field_rules.h"
#include "forms/form.h"
#include "forms/hot_key_item.h"
#include "forms/integer_field.h"
#include "input/key_code.h"
#include "screen/box.h"
#include "screen/screen_writer.h"

namespace zentrel {

namespace {

constexpr uint8_t kPanelAttr = 79;    // white on red
constexpr uint8_t kSpeedAttr = 74;    // light green on red
constexpr uint8_t kKeyHelpAttr = 30;  // yellow on blue

constexpr int kFieldColumn = 55;
constexpr int kFieldWidth = 3;
// The first key typed replaces the old level; the third digit moves on.
constexpr FieldOptions kLevelOptions = kOptionTypeOver | kOptionMoveOnFull;

// The speeds, fastest first, as the record orders their errorlevels; each text ends at
// column 51.
constexpr std::array<const char*, ConfigRecord::kErrorlevels> kSpeeds = {
    "38400 bps", "19200 bps", "14400 bps", "9600 bps",
    "4800 bps",  "2400 bps",  "1200 bps",  "300 bps"};

// Errorlevel n (0 to 7) sits on row 6 + 2n.
constexpr int RowOfLevel(int index) { return 6 + 2 * index; }

void DrawPanel() {
  Screen().FillRect(1, 25, 80, 25, kKeyHelpAttr, ' ');
  Screen().WriteAt(18, 25, kKeyHelpAttr, "Press ENTER to Save, ESC to Quit, Arrow keys to move");
  FilledBox(40, 4, 60, 22, kPanelAttr, kFrameSingle);
  Screen().WriteAt(44, 4, kPanelAttr, " Errorlevels ");
  for (int i = 0; i < ConfigRecord::kErrorlevels; ++i) {
    const std::string speed = kSpeeds[static_cast<std::size_t>(i)];
    Screen().WriteAt(52 - static_cast<int>(speed.size()), RowOfLevel(i), kSpeedAttr, speed);
  }
}

}  // namespace

void ErrorlevelsDialog(ConfigRecord& record) {
  DrawPanel();

  constexpr int kLevels = ConfigRecord::kErrorlevels;
  std::array<std::unique_ptr<IntegerField>, kLevels> levels;
  for (int i = 0; i < kLevels; ++i) {
    auto& field = levels[static_cast<std::size_t>(i)];
    field = std::make_unique<IntegerField>(kFieldColumn, RowOfLevel(i), kFieldWidth);
    field->SetIntValue(record.Errorlevel(i));
    field->SetRange(0, kLevelMaximum);
    field->SetFillChar(' ');
    field->SetOptions(kLevelOptions);
  }

  HotKeyItem keys;
  keys.SetKeys(kKeyDown, kKeyUp, kKeyEnter, kKeyEsc);

  Form form;
  form.Add(keys);
  for (auto& field : levels) form.Add(*field);

  if (form.Run() != kFormFinish) return;
  for (int i = 0; i < kLevels; ++i)
    record.SetErrorlevel(i, static_cast<uint16_t>(levels[static_cast<std::size_t>(i)]->IntValue()));
}

}  // namespace zentrel
