#ifndef MOLTNRAY_SCAN_PERIOD_PASS_H_
#define MOLTNRAY_SCAN_PERIOD_PASS_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "history/history_file.h"
#include "host/user_record.h"
#include "platform/files.h"
#include "platform/status.h"
#include "ranking/rank_entry.h"
#include "scan/read_pass.h"
#include "scan/run_totals.h"
#include "scan/scan_plan.h"

// The period lists: today's users, as the read pass captured them, joined
// by name with the history's baselines, and ranked by what each user did
// in the period.
//
// A baseline is kept sorted by name hash, the users of one hash in their
// record order; today's users are sorted the same way once, so that one
// walk through both pairs the n-th record of a name with the n-th entry of
// that name, wherever the records stand now. Everything after that goes in
// this order, from one end to the other: the baselines streamed through,
// the period's numbers, the ranking and the totals. Only one set of
// numbers is held for each of today's users besides their own, whatever
// the number of baselines.
namespace scan {

// Today's users in the baselines' order: by name hash, then record; each
// with its numbers now, as a baseline taken now holds them.
struct UsersByName {
  std::vector<history::BaselineEntry> now;
  std::vector<std::uint32_t> record;
  std::vector<std::uint8_t> excluded;  // 1: in no table
};

// Takes the users from `users`, which is left empty. Throws std::bad_alloc.
UsersByName SortUsersByName(CapturedUsers& users);

// One set of numbers for each of today's users, in UsersByName's order: a
// baseline's, or what each did in a period. `present`: the baseline has
// the user.
struct PeriodNumbers {
  std::vector<host::UserNumbers> of;
  std::vector<std::uint8_t> present;
};

// The baseline taken now: every user's own numbers. Throws std::bad_alloc.
void TakeNumbersOfNow(const UsersByName& users, PeriodNumbers& numbers);

// What a baseline streamed into a join does to the numbers held.
enum class JoinUse {
  kLoad,   // they become the baseline's (for the users it has; none for the rest)
  kSince,  // the current baseline's become what each user did since this older one
};

// Where a join stands between chunks of the baseline.
struct BaselineJoin {
  std::size_t next = 0;  // in UsersByName
};

// Starts a join: for kLoad, nobody is present yet. Throws std::bad_alloc.
void StartJoin(PeriodNumbers& numbers, std::size_t users, JoinUse use, BaselineJoin& join);

// The next entries of the baseline, in its order.
void JoinChunk(const UsersByName& users, BaselineJoin& join,
               std::span<const history::BaselineEntry> entries, JoinUse use,
               PeriodNumbers& numbers);

// After a kLoad join of the current baseline: what each user did since it
// (a user it lacks counts from zero, as does a counter lower than it).
void AmountsSinceBaseline(const UsersByName& users, PeriodNumbers& numbers);

// After a kSince join of the previous baseline: a user the current one
// lacks did nothing in the last period.
void FinishLastPeriod(PeriodNumbers& numbers);

// Streams the baseline `info` of the open history into a join. A baseline
// whose bytes are not what its checksum says is `*fault`.
platform::Status JoinBaseline(platform::File& history_file, const history::BaselineInfo& info,
                              const UsersByName& users, JoinUse use, PeriodNumbers& numbers,
                              history::Fault* fault);

// The lists of one period, ranked by the period's numbers.
struct PeriodRanking {
  RunTotals totals;                                     // over every user, excluded or not
  std::vector<std::vector<ranking::RankEntry>> rows;    // per table, first first
  std::vector<std::vector<host::UserNumbers>> numbers;  // each row's period numbers
  ScanStop stop;
};

// Ranks `tables` by the period's `amounts` with the all-time rules: the
// larger first, the later record first among equals, excluded users in no
// table, only amounts above zero; the totals over every user, added name
// by name in the baselines' order (the same sums however the records are
// ordered). An amount that is not a number stops the run at the first
// record that has one (207) before any other rule looks at it; a total
// that overflows stops it (205). Throws std::bad_alloc.
PeriodRanking RankPeriod(const PeriodNumbers& amounts, const UsersByName& users,
                         std::span<const TableRequest> tables);

}  // namespace scan

#endif  // MOLTNRAY_SCAN_PERIOD_PASS_H_
