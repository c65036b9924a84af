#include "app/field_rules.h"

#include "text/string_utils.h"

namespace zentrel {

std::string StoredPath(const std::string& path) { return ConvertCase(kPathCase, path); }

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
