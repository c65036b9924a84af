#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace zentrel {

// What a setting holds and how it is written on the command line.
enum class SettingKind : uint8_t {
  kTime,       // "HH:MM": a short string of capacity 5, "HHMM" while the record is loaded
  kPath,       // text, stored in upper case
  kFlag,       // yes / no: one byte, 0 or 1
  kByte,       // a number in one byte
  kWord,       // a number in a word
  kFixedText,  // text the program never edits: shown, not set
};

// One setting of ZENTREL.CFG by its command-line name: where it lies in the record and
// which values it takes.
struct Setting {
  std::string_view name;
  SettingKind kind;
  std::size_t offset;
  std::size_t capacity = 0;  // characters of a text or time
  int32_t minimum = 0;       // numbers
  int32_t maximum = 0;
};

// Every setting, in the order show prints them: the time slots, the paths, the
// errorlevels, the BBS specifics (as their dialogs order them), then the two texts no
// dialog edits. This table is the one place that maps the names to the record.
std::span<const Setting> AllSettings();

// The setting of that name, or null.
const Setting* FindSetting(std::string_view name);

}  // namespace zentrel
