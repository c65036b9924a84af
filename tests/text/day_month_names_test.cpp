/*
 * Checks the calendar that StartDayMonthNames sets up: months and days count from 1, with Sunday
 * as day 1, and the numbers tried outside the range (0, 13 and day 8) give an empty name.
 */
#include "text/day_month_names.h"

#include <gtest/gtest.h>

namespace zentrel {
namespace {

TEST(DayMonthNames, EnglishNamesNumberedFromOne) {
  StartDayMonthNames();
  const DayMonthNames& c = Calendar();
  EXPECT_EQ(c.FirstSetting(), 20);
  EXPECT_EQ(c.DateSeparator(), '/');
  EXPECT_EQ(c.MonthName(1), "January");
  EXPECT_EQ(c.MonthName(9), "September");
  EXPECT_EQ(c.MonthName(12), "December");
  EXPECT_EQ(c.DayName(1), "Sunday");
  EXPECT_EQ(c.DayName(4), "Wednesday");
  EXPECT_EQ(c.DayName(7), "Saturday");
  EXPECT_EQ(c.MonthName(0), "");
  EXPECT_EQ(c.MonthName(13), "");
  EXPECT_EQ(c.DayName(8), "");
}

}  // namespace
}  // namespace zentrel
