#ifndef MOLTNRAY_PERIOD_PERIOD_START_H_
#define MOLTNRAY_PERIOD_PERIOD_START_H_

#include <cstdint>

#include "host/rank_mode.h"
#include "period/period_span.h"

// When periods begin in the run's local time and what a period list
// covers (which baselines a run takes and keeps is history/'s). Times are
// seconds since 1970-01-01 00:00 UTC; local time is the system's time zone
// (TZ where it is set).
namespace period {

// The first second of the period of `kind` that holds `time`: a day at
// local midnight, a week at 00:00 on its Monday (Sunday with
// WeekStart::kSunday), a month at 00:00 on its 1st, a year at 00:00 on
// 1 January. Where the change to summer time skips that midnight, the
// period begins at the first second that exists on that day; where the
// change back repeats it, at the first of the two. A time the system
// cannot show in local time begins a period of its own: `time` itself.
std::int64_t PeriodStart(host::PeriodKind kind, std::int64_t time, WeekStart week_start);

// The first second of the period of `kind` just before the one that
// begins at `start`.
std::int64_t PreviousPeriodStart(host::PeriodKind kind, std::int64_t start, WeekStart week_start);

// Whether a baseline taken at `taken` is of a period of `kind` after the
// one that holds `now`: the clock ran ahead when it was taken, or the run's
// own clock is behind. Which of the two, no run can tell.
bool AfterPeriodOf(host::PeriodKind kind, std::int64_t taken, std::int64_t now,
                   WeekStart week_start);

// Whether `kept` has a baseline of a period of `kind` after the one that
// holds `now` (AfterPeriodOf). A run then neither uses nor removes the
// kind's baselines: it takes none of the kind, and its lists of the kind
// have empty tables (Coverage::kAheadOfClock).
bool AheadOfClock(host::PeriodKind kind, const KeptBaselines& kept, std::int64_t now,
                  WeekStart week_start);

// What a list of `period` covers, given the baselines of its kind after
// the run at `now` (history::KeptAfter's). With a baseline ahead of the
// clock (AheadOfClock) it covers nothing: Coverage::kAheadOfClock, `since` the
// earliest such baseline. The period under way runs from the current
// baseline to now. The last complete one runs from the previous baseline
// to the current one when the previous one was taken in the period just
// before the one that holds the current one; it is not complete yet while
// there is no previous one, and had no run at its start when the previous
// one was taken in any other period. With no current baseline at all the
// period is not complete yet, from 0.
PeriodSpan SpanOf(host::ListPeriod period, const KeptBaselines& after, std::int64_t now,
                  WeekStart week_start);

}  // namespace period

#endif  // MOLTNRAY_PERIOD_PERIOD_START_H_
