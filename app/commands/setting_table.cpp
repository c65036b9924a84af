/*
 * A compile-time table ties each command-line name to a place in the configuration record, with
 * its kind and limits. Small builders work out the offsets of repeated fields from a slot or an
 * index, and two functions give read-only access to the rows. Row order matters: code that walks
 * the table handles the settings in that order.
 */
#include "app/commands/setting_table.h"

#include <array>

#include "app/config_record.h"
#include "app/field_rules.h"

namespace zentrel {

namespace {

using R = ConfigRecord;

// Slots count from 1, so slot 3 starts 2 * kTimeField bytes after base. The offset is that of the
// length byte; the capacity counts only the characters after it.
constexpr Setting Time(std::string_view name, std::size_t base, int slot) {
  return {name, SettingKind::kTime, base + static_cast<std::size_t>(slot - 1) * R::kTimeField,
          R::kTimeCapacity};
}
// Group levels lie one byte apart, so slot 4 is at kGroups + 3.
constexpr Setting Group(std::string_view name, int slot) {
  return {name, SettingKind::kByte, R::kGroups + static_cast<std::size_t>(slot - 1), 0, 0, kLevelMaximum};
}
constexpr Setting Path(std::string_view name, std::size_t offset, std::size_t capacity) {
  return {name, SettingKind::kPath, offset, capacity};
}
// The index counts from 0, unlike the slots, and each word takes two bytes: index 3 is at
// kErrorlevelWords + 6.
constexpr Setting Errorlevel(std::string_view name, int index) {
  return {name, SettingKind::kWord, R::kErrorlevelWords + 2 * static_cast<std::size_t>(index), 0, 0,
          kLevelMaximum};
}
// The limits stay 0, because flags are stored and checked without them.
constexpr Setting Flag(std::string_view name, std::size_t offset) {
  return {name, SettingKind::kFlag, offset};
}

// The array's size is deduced from its rows, so a new row needs no count changed, but each must
// have the type Setting.
constexpr std::array kSettings = {
    Time("slot1.start", R::kStartTimes, 1), Time("slot1.end", R::kEndTimes, 1), Group("slot1.group", 1),
    Time("slot2.start", R::kStartTimes, 2), Time("slot2.end", R::kEndTimes, 2), Group("slot2.group", 2),
    Time("slot3.start", R::kStartTimes, 3), Time("slot3.end", R::kEndTimes, 3), Group("slot3.group", 3),
    Time("slot4.start", R::kStartTimes, 4), Time("slot4.end", R::kEndTimes, 4), Group("slot4.group", 4),
    Path("users_path", R::kUserFiles, R::kPathCapacity),
    Path("text_path", R::kTextFiles, R::kPathCapacity),
    Path("log_file", R::kLogFile, R::kPathCapacity),
    Path("mailer", R::kMailer, R::kMailerCapacity),
    Errorlevel("errorlevel.38400", 0), Errorlevel("errorlevel.19200", 1),
    Errorlevel("errorlevel.14400", 2), Errorlevel("errorlevel.9600", 3),
    Errorlevel("errorlevel.4800", 4), Errorlevel("errorlevel.2400", 5),
    Errorlevel("errorlevel.1200", 6), Errorlevel("errorlevel.300", 7),
    // The check boxes' order: LOGO.ASC before the FrontDoor switch, unlike the record.
    Flag("voice_phone", R::kVoicePhoneFlag), Flag("birth_date", R::kBirthDateFlag),
    Flag("show_logo", R::kLogoFlag), Flag("frontdoor_log", R::kFrontDoorFlag),
    Setting{"fossil_port", SettingKind::kByte, R::kFossilPort, 0, 0, MaximumOfDigits(kFossilPortDigits)},
    Setting{"timeout", SettingKind::kByte, R::kTimeout, 0, 0, MaximumOfDigits(kTimeoutDigits)},
    Setting{"local_errorlevel", SettingKind::kWord, R::kLocalErrorlevel, 0, 0,
            MaximumOfDigits(kLocalErrorlevelDigits)},
    Setting{"sysop", SettingKind::kFixedText, R::kSysopName, R::kSysopCapacity},
    Setting{"bbs_name", SettingKind::kFixedText, R::kBbsName, R::kBbsCapacity},
};

}  // namespace

std::span<const Setting> AllSettings() { return kSettings; }

// The match is exact, case included: "Timeout" finds nothing. The pointer leads into the static
// table, so it stays valid and is not the caller's to free.
const Setting* FindSetting(std::string_view name) {
  for (const Setting& s : kSettings)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace zentrel
