#include "app/field_rules.h"

#include "text/string_utils.h"

namespace zentrel {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

TimeFault FaultOfTime(std::string_view hhmm) {
  if (hhmm.size() != 4 || !IsDigit(hhmm[0]) || !IsDigit(hhmm[1]) || !IsDigit(hhmm[2]) || !IsDigit(hhmm[3]))
    return TimeFault::kNotFourDigits;
  if ((hhmm[0] - '0') * 10 + (hhmm[1] - '0') > 23) return TimeFault::kHours;
  if ((hhmm[2] - '0') * 10 + (hhmm[3] - '0') > 59) return TimeFault::kMinutes;
  return TimeFault::kNone;
}

TimeFault FaultOfShownTime(std::string_view hh_mm) {
  if (hh_mm.size() != 5 || hh_mm[2] != ':') return TimeFault::kNotFourDigits;
  return FaultOfTime(std::string(hh_mm.substr(0, 2)) + std::string(hh_mm.substr(3, 2)));
}

std::string StoredPath(const std::string& path) {
  std::string stored = ConvertCase(kPathCase, path);
  for (char& c : stored)
    if (c == '\0') c = ' ';
  return stored;
}

std::string ShownTime(const std::string& hhmm) {
  // The picture's input cells ('#') take the value's characters in turn; a literal shows
  // only between two of them, so a short value has no colon hanging behind it.
  std::string shown;
  std::size_t next = 0;
  for (const char p : std::string(kTimePicture)) {
    if (next >= hhmm.size()) break;
    shown.push_back(p == '#' ? hhmm[next++] : p);
  }
  if (next < hhmm.size()) shown.append(hhmm, next, std::string::npos);
  return shown;
}

uint8_t FlagOf(uint8_t checked, uint8_t loaded) {
  return checked == (loaded != 0 ? 1 : 0) ? loaded : checked;
}

}  // namespace zentrel
