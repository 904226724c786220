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
};

struct PeriodSpan {
  Coverage coverage = Coverage::kUnderWay;
  std::int64_t since = 0;  // kUnderWay, kComplete; kNotCompleteYet: the current baseline
  std::int64_t until = 0;  // kComplete
  bool operator==(const PeriodSpan&) const = default;
};

}  // namespace period

#endif  // MOLTNRAY_PERIOD_PERIOD_SPAN_H_
