#ifndef MOLTNRAY_HISTORY_KEPT_BASELINES_H_
#define MOLTNRAY_HISTORY_KEPT_BASELINES_H_

#include <cstdint>
#include <vector>

#include "history/history_file.h"
#include "host/rank_mode.h"
#include "period/period_span.h"

// Which baselines a run takes and which the history keeps after it. The
// rule of what is kept is BaselinesAfter alone: the plan, the periods'
// rules below and the writer of the new history all ask it.
namespace history {

// Where one of a kind's baselines after a run comes from.
enum class KeptFrom : std::uint8_t {
  kNone,      // there is none
  kTakenNow,  // the baseline this run takes
  kCurrent,   // the history's current one before the run
  kPrevious,  // the history's previous one before the run
};

// A kind's baselines after a run: its current one and the one before it.
struct KindAfter {
  KeptFrom current = KeptFrom::kNone;
  KeptFrom previous = KeptFrom::kNone;
  bool operator==(const KindAfter&) const = default;
};

// What a run does with one kind's baselines.
struct KindRun {
  bool has_current = false;     // the history has a current baseline of the kind
  bool has_previous = false;    // and one before it
  bool drops_current = false;   // --drop-future-baselines drops the current one
  bool drops_previous = false;  // or the previous one
  bool takes = false;           // the run takes a new baseline of the kind
};

// The baselines of a kind the history keeps after `run`. Those dropped go
// first: a previous one left without its current one is the current one
// then. A baseline taken is the current one, the one it replaces the
// previous one; the one before that is not kept.
KindAfter BaselinesAfter(const KindRun& run);

// What `header` holds of `kind`, as a KindRun that drops and takes none.
KindRun KindIn(const HistoryHeader& header, host::PeriodKind kind);

// The old baseline of `header` that `from` names for `kind` (none: none,
// or the one taken now).
const BaselineInfo* OldBaseline(const HistoryHeader& header, host::PeriodKind kind, KeptFrom from);

// One baseline of the history after a run: as the new directory tells it,
// and the old one it is (none: the one taken now).
struct KeptBaseline {
  BaselineInfo info;
  const BaselineInfo* old = nullptr;
};

// Appends to `*out`, in the directory's order, the baselines of `kind`
// that `after` (BaselinesAfter's, for a run on `header`) keeps; `taken` as
// the directory tells the one taken now, where `after` names it.
void AppendKept(const HistoryHeader& header, host::PeriodKind kind, const KindAfter& after,
                const BaselineInfo& taken, std::vector<KeptBaseline>* out);

// The baselines of a kind once every one taken after `time` is dropped,
// as the sysop asks for once the clock is right: a previous one left
// without its current one is the current one then, and the lists go on
// from it.
period::KeptBaselines DroppedAfter(const period::KeptBaselines& kept, std::int64_t time);

// Whether a run at `now` takes a new baseline of `kind`: when the history
// has none yet, or its current one was taken before the period that holds
// `now` began, and none is ahead of the clock (period::AheadOfClock). A
// clock gone back before the current baseline in its period keeps it.
bool TakesBaseline(host::PeriodKind kind, const period::KeptBaselines& kept, std::int64_t now,
                   period::WeekStart week_start);

// The baselines of `kind` the history keeps after a run at `now`: a new
// one taken now and the one it replaces, when the run takes one (the one
// before that is dropped); else those it had.
period::KeptBaselines KeptAfter(host::PeriodKind kind, const period::KeptBaselines& kept,
                                std::int64_t now, period::WeekStart week_start);

}  // namespace history

#endif  // MOLTNRAY_HISTORY_KEPT_BASELINES_H_
