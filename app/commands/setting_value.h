#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/commands/setting_table.h"
#include "app/config_record.h"

namespace zentrel {

// A setting's value as the dialogs show it: a text (code page 437), a number or a flag.
struct SettingValue {
  SettingKind kind = SettingKind::kFixedText;
  std::string text;     // times ("12:30"), paths and fixed texts
  uint32_t number = 0;  // bytes and words
  bool on = false;      // flags: any byte but 0 shows checked
};

// Reads the setting from a loaded record (time fields "HHMM"). A text whose length byte
// is above its capacity gives its first capacity characters; a path shows in upper case.
SettingValue ShownValue(const ConfigRecord& record, const Setting& setting);

// The value as show and get print it: "12:30", "C:\FD\FD.EXE", "yes", "255"; texts in
// the locale's characters (see TextForLocale).
std::string ValueText(const SettingValue& value, bool utf8);
// The value in JSON: a string, a number, true or false.
std::string ValueJson(const SettingValue& value, bool utf8);

// Stores the value, as typed on the command line in the locale's characters, into the
// loaded record the way the dialogs store it: a time "HH:MM" as "HHMM", a path in upper
// case, a flag that stays as it was keeping its byte. Refuses instead of cutting:
// answers what is wrong ("at most 12 characters, got 17") and leaves the record as it was,
// or answers the empty string. A fixed text takes only the value it already shows.
std::string StoreSetting(ConfigRecord& record, const Setting& setting, std::string_view typed, bool utf8);

}  // namespace zentrel
