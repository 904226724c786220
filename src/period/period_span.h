#ifndef MOLTNRAY_PERIOD_PERIOD_SPAN_H_
#define MOLTNRAY_PERIOD_PERIOD_SPAN_H_

#include <cstdint>
#include <optional>

// What a period list covers, in the run's local time: from a baseline (the
// users' numbers as the first run of a period found them) to now, or from
// one baseline to the next.
namespace period {

// The day a week begins on.
enum class WeekStart : std::uint8_t { kMonday, kSunday };

// When the history's baselines of one period kind were taken, in seconds
// since 1970-01-01 00:00 UTC: the current one and the one before it.
struct KeptBaselines {
  std::optional<std::int64_t> current;
  std::optional<std::int64_t> previous;
  bool operator==(const KeptBaselines&) const = default;
};

enum class Coverage : std::uint8_t {
  kUnderWay,        // the period under way: from `since` to now
  kComplete,        // the last complete period: from `since` to `until`
  kNotCompleteYet,  // a last period the history has no start of yet
  kNoRunAtStart,    // a last period at whose start no run took a baseline
  // A baseline of the kind was taken in a period after the run's: the
  // clock ran ahead then, or the run's own is behind. Such a baseline is
  // neither used nor removed, and the list has an empty table.
  kAheadOfClock,
};

struct PeriodSpan {
  Coverage coverage = Coverage::kUnderWay;
  // kUnderWay, kComplete; kNotCompleteYet: the current baseline;
  // kAheadOfClock: the earliest baseline from after the run's period.
  std::int64_t since = 0;
  std::int64_t until = 0;  // kComplete
  bool operator==(const PeriodSpan&) const = default;
};

}  // namespace period

#endif  // MOLTNRAY_PERIOD_PERIOD_SPAN_H_
