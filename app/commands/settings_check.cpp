/*
 * Examines the bytes of a configuration file and describes each oddity in a line of text, without
 * changing the input. CheckConfigBytes keeps two copies, one as on disk and one with the time
 * colons removed, and runs the checks that suit each setting's kind. The checks append to one
 * shared list, so the lines follow the table's order, with the overlong file first and the
 * reserved field last. An empty list means that nothing was found.
 */
#include "app/commands/settings_check.h"

#include "app/commands/locale_text.h"
#include "app/commands/setting_table.h"
#include "app/commands/setting_value.h"
#include "app/field_rules.h"
#include "text/string_utils.h"

namespace zentrel {

namespace {

std::string Quoted(const std::string& cp437, bool utf8) {
  std::string quoted = "\"";
  quoted += TextForLocale(cp437, utf8);
  return quoted += '"';
}

// The field's length byte, when it is above the capacity.
void CheckLength(const ConfigRecord::Bytes& file, std::string_view name, std::size_t offset,
                 std::size_t capacity, std::vector<std::string>& lines) {
  // The byte at offset holds the length, and the characters follow it. A length equal to the
  // capacity is still in order; with a capacity of 5, a length byte of 9 is reported.
  const unsigned length = file[offset];
  if (length <= capacity) return;
  lines.push_back(std::string(name) + ": length byte " + std::to_string(length) + " is above the field's " +
                  std::to_string(capacity) + " characters; the program shows the first " +
                  std::to_string(capacity));
}

// A zero byte in a text: the program shows it as a blank, which reads back as a space.
void CheckZeroBytes(const ConfigRecord& loaded, const Setting& setting, std::vector<std::string>& lines) {
  const std::string text = loaded.ShortString(setting.offset, setting.capacity);
  // Only the first zero byte is reported, and positions count from 1, so index 0 is called
  // character 1.
  const std::size_t at = text.find('\0');
  if (at == std::string::npos) return;
  lines.push_back(std::string(setting.name) + ": character " + std::to_string(at + 1) +
                  " is a zero byte, which shows as a blank");
}

// A time on disk: "HH:MM", 00:00 to 23:59.
void CheckTime(const ConfigRecord& disk, const ConfigRecord& loaded, const Setting& setting, bool utf8,
               std::vector<std::string>& lines) {
  const std::string t = disk.ShortString(setting.offset, setting.capacity);
  const std::string name(setting.name);
  // The form is judged on the disk copy, because the loaded one has lost its colons. The loaded
  // copy only serves to tell what the dialog shows.
  switch (FaultOfShownTime(t)) {
    case TimeFault::kNotFourDigits:
      lines.push_back(name + ": " + Quoted(t, utf8) + " is not a time HH:MM; the dialog shows " +
                      Quoted(ShownValue(loaded, setting).text, utf8));
      break;
    case TimeFault::kHours:
      lines.push_back(name + ": " + t + " has hours above 23");
      break;
    case TimeFault::kMinutes:
      lines.push_back(name + ": " + t + " has minutes above 59");
      break;
    case TimeFault::kNone:
      break;
  }
}

void CheckFlag(const ConfigRecord& disk, const Setting& setting, std::vector<std::string>& lines) {
  const unsigned flag = disk.Data()[setting.offset];
  if (flag <= 1) return;
  lines.push_back(std::string(setting.name) + ": flag byte " + std::to_string(flag) +
                  " is neither 0 (no) nor 1 (yes); the dialog shows it checked (yes)");
}

// A number above its range; one with more digits than the range's top also shows cut.
void CheckNumber(const ConfigRecord& loaded, const Setting& setting, std::vector<std::string>& lines) {
  const std::string n = std::to_string(ShownValue(loaded, setting).number);
  const std::string top = std::to_string(setting.maximum);
  // Decimal texts without leading zeros compare as numbers when the length is compared first and
  // the characters only on a tie. Against a top of "99", "100" is longer and so above it, while
  // "98" ties in length and sorts below. Only the top is tested: the stored numbers are unsigned
  // and the table's minimums are 0.
  if (n.size() < top.size() || (n.size() == top.size() && n <= top)) return;
  std::string line = std::string(setting.name) + ": " + n + " is above its range " +
                     std::to_string(setting.minimum) + " to " + top;
  // The field has as many places as the top has digits: with a top of 99, the value 255 shows as
  // 25.
  if (n.size() > top.size()) line += "; its field shows " + n.substr(0, top.size());
  lines.push_back(line);
}

void CheckCase(const ConfigRecord& loaded, const Setting& setting, bool utf8, std::vector<std::string>& lines) {
  // Read straight from the record, since ShownValue would already have put the path in upper case
  // and hidden the difference.
  const std::string path = loaded.ShortString(setting.offset, setting.capacity);
  if (path == ConvertCase(kPathCase, path)) return;
  lines.push_back(std::string(setting.name) + ": " + Quoted(path, utf8) +
                  " has lower-case letters; the dialog shows and saves them in upper case");
}

}  // namespace

std::vector<std::string> CheckConfigBytes(const ConfigRecord::Bytes& file, bool longer, bool utf8) {
  std::vector<std::string> lines;
  // The caller must tell whether the file went on, because the bytes passed in cover just one
  // record.
  if (longer)
    lines.push_back("ZENTREL.CFG: longer than one record of " + std::to_string(ConfigRecord::kSize) +
                    " bytes; the rest is cut at the next save");
  ConfigRecord disk;
  disk.Data() = file;
  // Copied before the colons are removed, as RemoveTimeColons changes its record in place and
  // CheckTime needs both forms.
  ConfigRecord loaded = disk;
  loaded.RemoveTimeColons();
  for (const Setting& setting : AllSettings()) {
    switch (setting.kind) {
      case SettingKind::kTime:
        // The length is checked on the raw bytes, because ShortString cuts an overlong text to the
        // capacity and would not reveal it.
        CheckLength(file, setting.name, setting.offset, setting.capacity, lines);
        CheckTime(disk, loaded, setting, utf8, lines);
        break;
      case SettingKind::kPath:
        // The three checks are independent, so one path can give up to three lines.
        CheckLength(file, setting.name, setting.offset, setting.capacity, lines);
        CheckZeroBytes(loaded, setting, lines);
        CheckCase(loaded, setting, utf8, lines);
        break;
      case SettingKind::kFixedText:
        CheckLength(file, setting.name, setting.offset, setting.capacity, lines);
        CheckZeroBytes(loaded, setting, lines);
        break;
      case SettingKind::kFlag:
        CheckFlag(disk, setting, lines);
        break;
      case SettingKind::kByte:
      case SettingKind::kWord:
        CheckNumber(loaded, setting, lines);
        break;
    }
  }
  // The reserved field is no setting and has no row in the table, so the loop does not reach it.
  // Only its length byte is checked.
  CheckLength(file, "reserved field (offset 119)", ConfigRecord::kReserved, ConfigRecord::kReservedCapacity,
              lines);
  return lines;
}

}  // namespace zentrel
