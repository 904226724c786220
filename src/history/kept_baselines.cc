/*
 * Works out which of a kind's baselines outlive a run, as a choice of sources first and as times
 * or directory entries after. BaselinesAfter makes that choice from flags alone. TimesAfter turns
 * it into times for DroppedAfter and KeptAfter, which fill the flags from the times they are
 * given. AppendKept turns it into entries, looking the old ones up in the header.
 */
#include "history/kept_baselines.h"

#include <optional>

#include "period/period_start.h"

namespace history {

namespace {

// The time of the baseline `from` names: `now` for one taken now.
std::optional<std::int64_t> TimeOf(KeptFrom from, const period::KeptBaselines& kept,
                                   std::optional<std::int64_t> now) {
  switch (from) {
    case KeptFrom::kNone:
      return std::nullopt;
    case KeptFrom::kTakenNow:
      return now;
    case KeptFrom::kCurrent:
      return kept.current;
    case KeptFrom::kPrevious:
      return kept.previous;
  }
  return std::nullopt;
}

period::KeptBaselines TimesAfter(const KindRun& run, const period::KeptBaselines& kept,
                                 std::optional<std::int64_t> now) {
  const KindAfter after = BaselinesAfter(run);
  return period::KeptBaselines{TimeOf(after.current, kept, now), TimeOf(after.previous, kept, now)};
}

}  // namespace

KindAfter BaselinesAfter(const KindRun& run) {
  KindAfter left;
  if (run.has_current && !run.drops_current) left.current = KeptFrom::kCurrent;
  // Runs after the current one is settled, as its place depends on that: with both held and the
  // current one dropped, `left` becomes {kPrevious, kNone}.
  if (run.has_previous && !run.drops_previous) {
    (left.current == KeptFrom::kNone ? left.current : left.previous) = KeptFrom::kPrevious;
  }
  if (!run.takes) return left;
  // `left.previous` falls out here. After a dropped current one, `left.current` is kPrevious, so
  // the result is {kTakenNow, kPrevious}.
  return KindAfter{KeptFrom::kTakenNow, left.current};
}

KindRun KindIn(const HistoryHeader& header, host::PeriodKind kind) {
  KindRun run;
  run.has_current = FindBaseline(header, kind, false) != nullptr;
  run.has_previous = FindBaseline(header, kind, true) != nullptr;
  return run;
}

const BaselineInfo* OldBaseline(const HistoryHeader& header, host::PeriodKind kind, KeptFrom from) {
  if (from != KeptFrom::kCurrent && from != KeptFrom::kPrevious) return nullptr;
  return FindBaseline(header, kind, from == KeptFrom::kPrevious);
}

void AppendKept(const HistoryHeader& header, host::PeriodKind kind, const KindAfter& after,
                const BaselineInfo& taken, std::vector<KeptBaseline>* out) {
  for (const bool previous : {false, true}) {
    const KeptFrom from = previous ? after.previous : after.current;
    if (from == KeptFrom::kNone) continue;
    KeptBaseline kept;
    // Points into `header`, which must outlive `*out` with its baselines unmoved.
    kept.old = OldBaseline(header, kind, from);
    kept.info = kept.old == nullptr ? taken : *kept.old;
    // The copied entry still has its old place: a current one that was replaced must now be marked
    // previous.
    kept.info.previous = previous;
    out->push_back(kept);
  }
}

period::KeptBaselines DroppedAfter(const period::KeptBaselines& kept, std::int64_t time) {
  KindRun run;
  run.has_current = kept.current.has_value();
  run.has_previous = kept.previous.has_value();
  // Strictly later: of {300, 200}, time 300 drops none and 299 leaves {200, none}.
  run.drops_current = kept.current && *kept.current > time;
  run.drops_previous = kept.previous && *kept.previous > time;
  // No time is needed for a new baseline, as `takes` is still false.
  return TimesAfter(run, kept, std::nullopt);
}

bool TakesBaseline(host::PeriodKind kind, const period::KeptBaselines& kept, std::int64_t now,
                   period::WeekStart week_start) {
  // Asked first, since a previous baseline can be ahead while the current one is old enough to be
  // replaced; taking one then would push the previous one out.
  if (period::AheadOfClock(kind, kept, now, week_start)) return false;
  // A clock gone back before the current baseline in its period is before
  // that period's start too: the baseline is kept.
  return !kept.current || *kept.current < period::PeriodStart(kind, now, week_start);
}

period::KeptBaselines KeptAfter(host::PeriodKind kind, const period::KeptBaselines& kept,
                                std::int64_t now, period::WeekStart week_start) {
  KindRun run;
  run.has_current = kept.current.has_value();
  run.has_previous = kept.previous.has_value();
  run.takes = TakesBaseline(kind, kept, now, week_start);
  return TimesAfter(run, kept, now);
}

}  // namespace history
