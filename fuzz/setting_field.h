#pragma once
#include <cstddef>
#include <utility>

#include "app/commands/setting_table.h"

// Where a setting lies in the record: [first, end). A text or time is its length byte and
// its characters.
inline std::pair<std::size_t, std::size_t> FieldBytes(const zentrel::Setting& setting) {
  using zentrel::SettingKind;
  switch (setting.kind) {
    case SettingKind::kFlag:
    case SettingKind::kByte:
      return {setting.offset, setting.offset + 1};
    case SettingKind::kWord:
      return {setting.offset, setting.offset + 2};
    default:
      return {setting.offset, setting.offset + setting.capacity + 1};
  }
}
