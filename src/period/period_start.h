#ifndef MOLTNRAY_PERIOD_PERIOD_START_H_
#define MOLTNRAY_PERIOD_PERIOD_START_H_

#include <cstdint>

#include "host/rank_mode.h"
#include "period/period_span.h"

// When periods begin, in the run's local time, and which baselines a run
// takes: the rules of the period lists, apart from any file.
namespace period {

// The first second of the period of `kind` that holds `time`: a day at
// local midnight, a week on Monday (or Sunday) 00:00, a month on its 1st,
// a year on 1 January. Where local midnight does not exist (summer time
// begins then), the first second that does on that day.
std::int64_t PeriodStart(host::PeriodKind kind, std::int64_t time, WeekStart week_start);

// The start of the period just before the one that starts at `start`.
std::int64_t PreviousPeriodStart(host::PeriodKind kind, std::int64_t start, WeekStart week_start);

// Whether a run at `now` takes a new baseline of `kind`: when there is none
// yet, or the current one was taken before the period that holds `now`
// began. A clock gone back before the current baseline keeps it.
bool TakesBaseline(host::PeriodKind kind, const KeptBaselines& kept, std::int64_t now,
                   WeekStart week_start);

// The baselines after the run: one taken now becomes the current one and
// the current one the previous one (nothing older is kept).
KeptBaselines KeptAfter(host::PeriodKind kind, const KeptBaselines& kept, std::int64_t now,
                        WeekStart week_start);

// What a list of `period` covers, given the baselines after the run (there
// is a current one): the period under way from the current baseline; the
// last complete one from the previous baseline to the current one, where
// the previous one was taken in the period just before the current one's.
PeriodSpan SpanOf(host::ListPeriod period, const KeptBaselines& after, WeekStart week_start);

}  // namespace period

#endif  // MOLTNRAY_PERIOD_PERIOD_START_H_
