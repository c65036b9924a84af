/*
 * Moves one setting between a loaded record and its written form. ShownValue reads it into a
 * SettingValue, which ValueText or ValueJson then writes out; StoreSetting goes the other way and
 * picks a Store function by the setting's kind. Those functions check the whole value before they
 * write, so a refusal leaves the record untouched, and an empty answer means success. Offsets and
 * limits come from the Setting, so it must describe this record's layout.
 */
#include "app/commands/setting_value.h"

#include "app/commands/locale_text.h"
#include "app/field_rules.h"

namespace zentrel {

namespace {

std::string Quoted(std::string_view typed) {
  std::string quoted = "\"";
  quoted += Printable(typed);
  return quoted += '"';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string StoreTime(ConfigRecord& record, const Setting& setting, std::string_view typed) {
  // The form is tested before anything is cut out: the substr calls below rely on "HH:MM", where
  // "12:30" becomes "1230".
  switch (FaultOfShownTime(typed)) {
    case TimeFault::kNotFourDigits:
      return "not a time HH:MM, got " + Quoted(typed);
    case TimeFault::kHours:
      return "hours above 23, got " + Quoted(typed);
    case TimeFault::kMinutes:
      return "minutes above 59, got " + Quoted(typed);
    case TimeFault::kNone:
      break;
  }
  // The record holds "HHMM"; the colon comes back when it is saved.
  record.SetShortString(setting.offset, setting.capacity,
                        std::string(typed.substr(0, 2)) + std::string(typed.substr(3, 2)));
  return {};
}

std::string StoreNumber(ConfigRecord& record, const Setting& setting, std::string_view typed) {
  const std::string wanted =
      "a number from " + std::to_string(setting.minimum) + " to " + std::to_string(setting.maximum) + ", got ";
  // Sixty-four bits hold every step: n is at most the 32-bit maximum before it is multiplied by
  // 10. The maximum is tested after each digit, so with a maximum of 99 "1000" is refused at 100,
  // and input of any length cannot overflow.
  int64_t n = 0;
  for (const char c : typed) {
    // Signs and blanks are refused too, but leading zeros pass: "007" stores 7.
    if (!IsDigit(c)) return wanted + Quoted(typed);
    n = n * 10 + (c - '0');
    if (n > setting.maximum) return wanted + Quoted(typed);
  }
  // An empty text never enters the loop and would otherwise count as 0.
  if (typed.empty() || n < setting.minimum) return wanted + Quoted(typed);
  // The casts keep the value only while the table's maximum fits the field, at most 255 for a
  // byte.
  if (setting.kind == SettingKind::kByte)
    record.Data()[setting.offset] = static_cast<uint8_t>(n);
  else
    record.SetWord(setting.offset, static_cast<uint16_t>(n));
  return {};
}

std::string StoreFlag(ConfigRecord& record, const Setting& setting, std::string_view typed) {
  if (typed != "yes" && typed != "no") return "yes or no, got " + Quoted(typed);
  uint8_t& flag = record.Data()[setting.offset];
  // FlagOf also gets the old byte: where 7 already shows as yes, storing "yes" keeps 7.
  flag = FlagOf(typed == "yes" ? 1 : 0, flag);
  return {};
}

std::string StoreText(ConfigRecord& record, const Setting& setting, std::string_view typed, bool utf8) {
  std::string text, problem;
  if (!TextFromLocale(typed, utf8, text, problem)) return problem;
  if (setting.kind == SettingKind::kFixedText) {
    // Both texts are in code page 437 here. A match answers success without writing, so naming an
    // unchanged fixed text is no error.
    if (text != ShownValue(record, setting).text) return "the program never changes it; it stays as it is";
    return {};
  }
  // Measured after the conversion, so the limit counts characters and not UTF-8 bytes: "é" is two
  // bytes when typed but counts as one.
  if (text.size() > setting.capacity)
    return "at most " + std::to_string(setting.capacity) + " characters, got " + std::to_string(text.size());
  record.SetShortString(setting.offset, setting.capacity, StoredPath(text));
  return {};
}

}  // namespace

SettingValue ShownValue(const ConfigRecord& record, const Setting& setting) {
  SettingValue value;
  value.kind = setting.kind;
  switch (setting.kind) {
    case SettingKind::kTime:
      value.text = ShownTime(record.ShortString(setting.offset, setting.capacity));
      break;
    case SettingKind::kPath:
      value.text = StoredPath(record.ShortString(setting.offset, setting.capacity));
      break;
    case SettingKind::kFixedText:
      value.text = record.ShortString(setting.offset, setting.capacity);
      break;
    case SettingKind::kFlag:
      value.on = record.Data()[setting.offset] != 0;
      break;
    case SettingKind::kByte:
      value.number = record.Data()[setting.offset];
      break;
    case SettingKind::kWord:
      value.number = record.Word(setting.offset);
      break;
  }
  return value;
}

std::string ValueText(const SettingValue& value, bool utf8) {
  switch (value.kind) {
    case SettingKind::kFlag:
      return value.on ? "yes" : "no";
    case SettingKind::kByte:
    case SettingKind::kWord:
      return std::to_string(value.number);
    // Times, paths and fixed texts come here; a new kind without its own case would be printed
    // from text as well.
    default:
      return TextForLocale(value.text, utf8);
  }
}

std::string ValueJson(const SettingValue& value, bool utf8) {
  switch (value.kind) {
    case SettingKind::kFlag:
      return value.on ? "true" : "false";
    case SettingKind::kByte:
    case SettingKind::kWord:
      return std::to_string(value.number);
    default:
      return JsonString(value.text, utf8);
  }
}

std::string StoreSetting(ConfigRecord& record, const Setting& setting, std::string_view typed, bool utf8) {
  switch (setting.kind) {
    case SettingKind::kTime:
      return StoreTime(record, setting, typed);
    case SettingKind::kByte:
    case SettingKind::kWord:
      return StoreNumber(record, setting, typed);
    case SettingKind::kFlag:
      return StoreFlag(record, setting, typed);
    case SettingKind::kPath:
    case SettingKind::kFixedText:
      return StoreText(record, setting, typed, utf8);
  }
  // The cases above return for every named kind. Leaving out a default lets a compiler warn when a
  // new kind has no case.
  return {};
}

}  // namespace zentrel
