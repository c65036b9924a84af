#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace zentrel {

// The English names of the months and the days of the week, kept for the whole run.
class DayMonthNames {
 public:
  DayMonthNames();

  uint8_t FirstSetting() const { return first_setting_; }
  uint8_t DateSeparator() const { return separator_; }
  // Months 1 (January) to 12, days 1 (Sunday) to 7; empty outside those.
  std::string MonthName(int month) const;
  std::string DayName(int day) const;

 private:
  uint8_t first_setting_ = 20;
  uint8_t separator_ = '/';
  std::array<std::string, 12> months_;
  std::array<std::string, 7> days_;
};

// The one table of the program, made (afresh) by StartDayMonthNames.
DayMonthNames& Calendar();
void StartDayMonthNames();

}  // namespace zentrel
