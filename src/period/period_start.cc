#include "period/period_start.h"

#include <ctime>

#include "platform/clock.h"

namespace period {

namespace {

// The first second of the local day that holds `local`, found through the
// calendar: a day is not always 86400 seconds long.
std::int64_t StartOfDay(std::tm local) {
  local.tm_hour = 0;
  local.tm_min = 0;
  local.tm_sec = 0;
  std::int64_t seconds = 0;
  if (!platform::LocalTimeToSeconds(local, &seconds)) return 0;
  // A midnight that does not exist: the system may move it either way.
  // The day begins at its first second that exists.
  std::tm back{};
  if (platform::LocalTime(seconds, &back) && back.tm_mday != local.tm_mday) {
    for (int hour = 1; hour < 24; ++hour) {
      std::tm later = local;
      later.tm_hour = hour;
      std::int64_t at = 0;
      std::tm seen{};
      if (platform::LocalTimeToSeconds(later, &at) && platform::LocalTime(at, &seen) &&
          seen.tm_mday == local.tm_mday) {
        // Back to the first second of that hour's day, a minute at a time.
        while (platform::LocalTime(at - 60, &seen) && seen.tm_mday == local.tm_mday) at -= 60;
        return at - (at % 60 + 60) % 60;
      }
    }
  }
  return seconds;
}

}  // namespace

std::int64_t PeriodStart(host::PeriodKind kind, std::int64_t time, WeekStart week_start) {
  std::tm local{};
  if (!platform::LocalTime(time, &local)) return time;
  switch (kind) {
    case host::PeriodKind::kDay:
      break;
    case host::PeriodKind::kWeek: {
      const int first = week_start == WeekStart::kSunday ? 0 : 1;
      local.tm_mday -= (local.tm_wday - first + 7) % 7;
      break;
    }
    case host::PeriodKind::kMonth:
      local.tm_mday = 1;
      break;
    case host::PeriodKind::kYear:
      local.tm_mday = 1;
      local.tm_mon = 0;
      break;
  }
  // The calendar day first (noon exists on every day), then its midnight.
  local.tm_hour = 12;
  local.tm_min = 0;
  local.tm_sec = 0;
  std::int64_t noon = 0;
  if (!platform::LocalTimeToSeconds(local, &noon) || !platform::LocalTime(noon, &local)) {
    return time;
  }
  return StartOfDay(local);
}

std::int64_t PreviousPeriodStart(host::PeriodKind kind, std::int64_t start, WeekStart week_start) {
  return PeriodStart(kind, start - 1, week_start);
}

bool TakesBaseline(host::PeriodKind kind, const KeptBaselines& kept, std::int64_t now,
                   WeekStart week_start) {
  return !kept.current || *kept.current < PeriodStart(kind, now, week_start);
}

KeptBaselines KeptAfter(host::PeriodKind kind, const KeptBaselines& kept, std::int64_t now,
                        WeekStart week_start) {
  if (!TakesBaseline(kind, kept, now, week_start)) return kept;
  return KeptBaselines{now, kept.current};
}

PeriodSpan SpanOf(host::ListPeriod period, const KeptBaselines& after, WeekStart week_start) {
  const std::int64_t current = after.current.value_or(0);
  if (!period.last) return PeriodSpan{Coverage::kUnderWay, current, 0};
  if (!after.previous) return PeriodSpan{Coverage::kNotCompleteYet, current, 0};
  const std::int64_t start = PeriodStart(period.kind, current, week_start);
  const std::int64_t before = PreviousPeriodStart(period.kind, start, week_start);
  if (*after.previous >= before && *after.previous < start) {
    return PeriodSpan{Coverage::kComplete, *after.previous, current};
  }
  return PeriodSpan{Coverage::kNoRunAtStart, current, 0};
}

}  // namespace period
