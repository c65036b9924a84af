/*
 * Answers month and day names by number from one shared table, which Calendar builds on first use
 * and then hands out by reference.
 */
#include "text/day_month_names.h"

#include <memory>

namespace zentrel {
namespace {
std::unique_ptr<DayMonthNames> g_calendar;
}  // namespace

DayMonthNames::DayMonthNames()
    : months_{"January", "February", "March",     "April",   "May",      "June",
              "July",    "August",   "September", "October", "November", "December"},
      days_{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"} {}

std::string DayMonthNames::MonthName(int month) const {
  return month >= 1 && month <= 12 ? months_[static_cast<std::size_t>(month - 1)] : std::string();
}

std::string DayMonthNames::DayName(int day) const {
  return day >= 1 && day <= 7 ? days_[static_cast<std::size_t>(day - 1)] : std::string();
}

DayMonthNames& Calendar() {
  if (!g_calendar) StartDayMonthNames();
  return *g_calendar;
}

// Assigning the new table destroys the old one, so a reference taken from Calendar earlier must be
// fetched again.
void StartDayMonthNames() { g_calendar = std::make_unique<DayMonthNames>(); }

}  // namespace zentrel
