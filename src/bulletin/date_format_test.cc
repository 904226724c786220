/*
 * Checks FormatDate against fixed times, and IsDateConversion against letters it takes and letters
 * it refuses. The times sit on edges: midnight, noon, a Sunday, and the 366th day of a leap year.
 * No clock, time zone or mktime is involved, so the week day and the day of the year are whatever
 * a case gives.
 */
#include "bulletin/date_format.h"

#include <gtest/gtest.h>

namespace bulletin {
namespace {

// Year and month come as written on a calendar and are stored as std::tm counts them: 2027 becomes
// 127, January 0. `year_day` already counts from 0, so January 3 is 2.
std::tm Time(int year, int month, int day, int hour, int minute, int second, int week_day,
             int year_day) {
  std::tm time{};
  time.tm_year = year - 1900;
  time.tm_mon = month - 1;
  time.tm_mday = day;
  time.tm_hour = hour;
  time.tm_min = minute;
  time.tm_sec = second;
  time.tm_wday = week_day;
  time.tm_yday = year_day;
  return time;
}

TEST(FormatDate, EveryConversionTheSameOnEverySystem) {
  const std::tm sunday = Time(2027, 1, 3, 0, 7, 59, 0, 2);
  const std::tm evening = Time(1999, 9, 15, 23, 59, 0, 3, 257);
  // Half past noon on the last day of a leap year.
  const std::tm noon = Time(2028, 12, 31, 12, 30, 0, 0, 365);
  const struct {
    // The temporary in the last case lives as long as the array, since it is bound here in a
    // braced initializer.
    const std::tm& time;
    const char* format;
    const char* expected;
  } cases[] = {
      {sunday, "%a %A %b %B", "Sun Sunday Jan January"},
      {evening, "%a %A %b %B", "Wed Wednesday Sep September"},
      {sunday, "%C|%y|%Y", "20|27|2027"},
      {evening, "%C|%y|%Y", "19|99|1999"},
      {sunday, "%d|%e|%j|%m", "03| 3|003|01"},
      {evening, "%d|%e|%j|%m", "15|15|258|09"},
      {noon, "%d|%e|%j|%m", "31|31|366|12"},
      {sunday, "%D %F", "01/03/27 2027-01-03"},
      {sunday, "%H %I %p", "00 12 AM"},
      {evening, "%H %I %p", "23 11 PM"},
      {noon, "%H %I %p", "12 12 PM"},
      {evening, "%M:%S %R %T", "59:00 23:59 23:59:00"},
      {sunday, "%u %w", "7 0"},
      {evening, "%u %w", "3 3"},
      {sunday, "100%% at %H", "100% at 00"},
      {sunday, "no conversion", "no conversion"},
      // A clock that cannot show the time leaves every field 0.
      {std::tm{}, "%A %d %B %Y %H:%M", "Sunday 00 January 1900 00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatDate(c.format, c.time), c.expected) << c.format;
  }
}

TEST(FormatDate, KnowsOnlyItsOwnConversions) {
  for (char letter : std::string("aAbBCdDeFHIjmMpRSTuwyY%")) {
    EXPECT_TRUE(IsDateConversion(letter)) << letter;
  }
  // Locale's forms, week numbers, time zones, and line breaks are not made.
  for (char letter : std::string("cxXUVWgGzZnthEO \0", 17)) {
    // The length 17 above takes in the NUL.
    EXPECT_FALSE(IsDateConversion(letter)) << letter;
  }
}

}  // namespace
}  // namespace bulletin
