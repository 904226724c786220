#include "period/period_start.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <optional>

#include "platform/clock.h"

namespace period {
namespace {

namespace chrono = std::chrono;

// The date of a local time; none when the calendar's dates do not reach
// its year.
std::optional<chrono::year_month_day> DateOf(const std::tm& local) {
  const long long year = static_cast<long long>(local.tm_year) + 1900;
  if (year < static_cast<int>(chrono::year::min()) ||
      year > static_cast<int>(chrono::year::max())) {
    return std::nullopt;
  }
  const chrono::year_month_day day{chrono::year{static_cast<int>(year)},
                                   chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                   chrono::day{static_cast<unsigned>(local.tm_mday)}};
  if (!day.ok()) return std::nullopt;
  return day;
}

// The local date of `seconds`; none when the system cannot show it.
std::optional<chrono::year_month_day> LocalDay(std::int64_t seconds) {
  std::tm local{};
  if (!platform::LocalTime(seconds, &local)) return std::nullopt;
  return DateOf(local);
}

// The wall clock's count (WallClock) of 00:00 on `day`.
std::int64_t MidnightOnWallClock(chrono::year_month_day day) {
  return static_cast<std::int64_t>(chrono::sys_days{day}.time_since_epoch().count()) * 86400;
}

// The date the period of `kind` that holds the date `day` begins on.
chrono::year_month_day FirstDay(host::PeriodKind kind, chrono::year_month_day day,
                                WeekStart week_start) {
  switch (kind) {
    case host::PeriodKind::kDay:
      return day;
    case host::PeriodKind::kWeek: {
      const chrono::sys_days date{day};
      const chrono::weekday first =
          week_start == WeekStart::kSunday ? chrono::Sunday : chrono::Monday;
      // A difference of week days counts forward: 0 to 6 days.
      return chrono::year_month_day{date - (chrono::weekday{date} - first)};
    }
    case host::PeriodKind::kMonth:
      return day.year() / day.month() / chrono::day{1};
    case host::PeriodKind::kYear:
      return day.year() / chrono::January / chrono::day{1};
  }
  return day;
}

// The local date and time of `seconds` as a count of seconds from 1 Jan
// 1970 00:00 on the local calendar, whose days are all of 86400 seconds;
// none when the system cannot show it.
std::optional<std::int64_t> WallClock(std::int64_t seconds) {
  std::tm local{};
  if (!platform::LocalTime(seconds, &local)) return std::nullopt;
  const std::optional<chrono::year_month_day> day = DateOf(local);
  if (!day) return std::nullopt;
  return MidnightOnWallClock(*day) + local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

// Whether `seconds` falls on `day` or later in local time. Zones turn
// their clocks back across a midnight only very rarely, so this turns from
// false to true once near a day's beginning; a time the system cannot show
// counts as earlier.
bool OnOrAfter(std::int64_t seconds, chrono::year_month_day day) {
  const std::optional<chrono::year_month_day> local = LocalDay(seconds);
  return local && *local >= day;
}

// `first`, the first second of `day`, or an earlier second that also
// shows 00:00 on it: a clock turned back across the midnight (as some
// zones once did a minute after it) shows that midnight twice, and the day
// begins at the first. The earlier one is at another offset from UTC, one
// in use within a day or so; each is tried.
std::int64_t EarliestMidnight(chrono::year_month_day day, std::int64_t first) {
  const std::int64_t midnight = MidnightOnWallClock(day);
  std::int64_t earliest = first;
  for (int hour = -30; hour <= 30; ++hour) {
    const std::int64_t near = first + hour * std::int64_t{3600};
    const std::optional<std::int64_t> wall = WallClock(near);
    if (!wall) continue;
    const std::int64_t at_that_offset = midnight - (*wall - near);
    if (at_that_offset < earliest && WallClock(at_that_offset) == midnight) {
      earliest = at_that_offset;
    }
  }
  return earliest;
}

// The first second that falls on `day` or later, given `bound`, a second
// that does. The system's midnight is tried first and kept when the second
// before it falls earlier; a midnight skipped or repeated by a change of
// summer time is made of differently by each system, so the answer is then
// searched for, always on the local calendar.
std::int64_t FirstSecondOn(chrono::year_month_day day, std::int64_t bound) {
  std::tm midnight{};
  midnight.tm_year = static_cast<int>(day.year()) - 1900;
  midnight.tm_mon = static_cast<int>(static_cast<unsigned>(day.month())) - 1;
  midnight.tm_mday = static_cast<int>(static_cast<unsigned>(day.day()));
  std::int64_t guess = 0;
  const bool guessed = platform::LocalTimeToSeconds(midnight, &guess) && guess <= bound;

  std::int64_t on = guessed && OnOrAfter(guess, day) ? guess : bound;
  if (!OnOrAfter(on - 1, day)) return EarliestMidnight(day, on);
  // A second that falls earlier: the guess, or one found stepping back in
  // ever longer steps (a time the system cannot show ends them).
  std::int64_t before = 0;
  if (guessed && guess < on && !OnOrAfter(guess, day)) {
    before = guess;
  } else {
    std::int64_t step = 2;
    while (OnOrAfter(on - step, day)) step *= 2;
    before = on - step;
  }
  while (on - before > 1) {
    const std::int64_t middle = before + (on - before) / 2;
    (OnOrAfter(middle, day) ? on : before) = middle;
  }
  return EarliestMidnight(day, on);
}

}  // namespace

std::int64_t PeriodStart(host::PeriodKind kind, std::int64_t time, WeekStart week_start) {
  const std::optional<chrono::year_month_day> day = LocalDay(time);
  if (!day) return time;
  return FirstSecondOn(FirstDay(kind, *day, week_start), time);
}

std::int64_t PreviousPeriodStart(host::PeriodKind kind, std::int64_t start, WeekStart week_start) {
  if (start == INT64_MIN) return start;
  return PeriodStart(kind, start - 1, week_start);
}

bool AfterPeriodOf(host::PeriodKind kind, std::int64_t taken, std::int64_t now,
                   WeekStart week_start) {
  // A later period begins later; a time the system cannot show begins one
  // of its own.
  return taken > now && PeriodStart(kind, taken, week_start) > PeriodStart(kind, now, week_start);
}

bool AheadOfClock(host::PeriodKind kind, const KeptBaselines& kept, std::int64_t now,
                  WeekStart week_start) {
  return (kept.current && AfterPeriodOf(kind, *kept.current, now, week_start)) ||
         (kept.previous && AfterPeriodOf(kind, *kept.previous, now, week_start));
}

PeriodSpan SpanOf(host::ListPeriod period, const KeptBaselines& after, std::int64_t now,
                  WeekStart week_start) {
  if (AheadOfClock(period.kind, after, now, week_start)) {
    std::int64_t earliest = INT64_MAX;
    for (const std::optional<std::int64_t>& taken : {after.current, after.previous}) {
      if (taken && AfterPeriodOf(period.kind, *taken, now, week_start)) {
        earliest = std::min(earliest, *taken);
      }
    }
    return PeriodSpan{Coverage::kAheadOfClock, earliest, 0};
  }
  if (!after.current) return PeriodSpan{Coverage::kNotCompleteYet, 0, 0};
  const std::int64_t current = *after.current;
  if (!period.last) return PeriodSpan{Coverage::kUnderWay, current, 0};
  if (!after.previous) return PeriodSpan{Coverage::kNotCompleteYet, current, 0};
  const std::int64_t start = PeriodStart(period.kind, current, week_start);
  const std::int64_t previous_start = PreviousPeriodStart(period.kind, start, week_start);
  if (previous_start <= *after.previous && *after.previous < start) {
    return PeriodSpan{Coverage::kComplete, *after.previous, current};
  }
  return PeriodSpan{Coverage::kNoRunAtStart, current, 0};
}

}  // namespace period
