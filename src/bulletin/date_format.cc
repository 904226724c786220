/*
 * Formats a broken-down time with its own English names, so the locale plays no part. FormatDate
 * copies plain characters and hands the letter after each % to AppendConversion, which appends one
 * field. The compound forms D, F, R and T call FormatDate again with simple conversions, so the
 * recursion ends one level down. IsDateConversion answers from a list kept apart from the switch,
 * so a new letter has to go into both.
 */
#include "bulletin/date_format.h"

#include <cstdio>

namespace bulletin {

namespace {

constexpr std::string_view kConversions = "aAbBCdDeFHIjmMpRSTuwyY%";

// Indexed by tm_wday, Sunday first; %a takes the first three letters.
constexpr const char* kDays[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

// `value` in at least `digits` digits, with `pad` in front.
void AppendNumber(std::string& out, long value, int digits, char pad = '0') {
  char text[24];
  // The width is a minimum: year 12345 keeps its five digits.
  std::snprintf(text, sizeof text, pad == '0' ? "%0*ld" : "%*ld", digits, value);
  out += text;
}

// A field of the broken-down time, kept within its range: a clock that
// cannot show the time leaves them all 0.
int Within(int value, int least, int most) {
  return value < least ? least : (value > most ? most : value);
}

void AppendConversion(std::string& out, char letter, const std::tm& time) {
  long year = 1900L + time.tm_year;
  // Day and month index the name tables, so they must be in range before use.
  int day_of_week = Within(time.tm_wday, 0, 6);
  int month = Within(time.tm_mon, 0, 11);
  int hour = Within(time.tm_hour, 0, 23);
  int day = Within(time.tm_mday, 0, 31);
  int minute = Within(time.tm_min, 0, 59);
  // 60 leaves room for a leap second.
  int second = Within(time.tm_sec, 0, 60);
  int year_day = Within(time.tm_yday, 0, 365);
  switch (letter) {
    case 'a':
      out.append(kDays[day_of_week], 3);
      return;
    case 'A':
      out += kDays[day_of_week];
      return;
    case 'b':
      out.append(kMonths[month], 3);
      return;
    case 'B':
      out += kMonths[month];
      return;
    case 'C':
      return AppendNumber(out, year / 100, 2);
    case 'd':
      return AppendNumber(out, day, 2);
    case 'D':
      out += FormatDate("%m/%d/%y", time);
      return;
    case 'e':
      return AppendNumber(out, day, 2, ' ');
    case 'F':
      out += FormatDate("%Y-%m-%d", time);
      return;
    case 'H':
      return AppendNumber(out, hour, 2);
    case 'I':
      // Hours 0 and 12 both show 12; 23 shows 11.
      return AppendNumber(out, hour % 12 == 0 ? 12 : hour % 12, 2);
    case 'j':
      return AppendNumber(out, year_day + 1, 3);
    case 'm':
      return AppendNumber(out, month + 1, 2);
    case 'M':
      return AppendNumber(out, minute, 2);
    case 'p':
      out += hour < 12 ? "AM" : "PM";
      return;
    case 'R':
      out += FormatDate("%H:%M", time);
      return;
    case 'S':
      return AppendNumber(out, second, 2);
    case 'T':
      out += FormatDate("%H:%M:%S", time);
      return;
    case 'u':
      return AppendNumber(out, day_of_week == 0 ? 7 : day_of_week, 1);
    case 'w':
      return AppendNumber(out, day_of_week, 1);
    case 'y':
      // A remainder takes the sign of the year: -1 gives -1, then 99.
      return AppendNumber(out, ((year % 100) + 100) % 100, 2);
    case 'Y':
      return AppendNumber(out, year, 4);
    // %% ends here, and so does an unlisted letter, which is dropped.
    default:
      out += '%';
  }
}

}  // namespace

bool IsDateConversion(char letter) {
  return letter != '\0' && kConversions.find(letter) != std::string_view::npos;
}

std::string FormatDate(std::string_view format, const std::tm& time) {
  std::string out;
  for (std::size_t at = 0; at < format.size(); ++at) {
    // A % that ends the format has no letter and is copied as it is.
    if (format[at] == '%' && at + 1 < format.size()) {
      AppendConversion(out, format[++at], time);
    } else {
      out += format[at];
    }
  }
  return out;
}

}  // namespace bulletin
