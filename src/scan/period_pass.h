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
// record order; today's users are sorted the same way, so one walk through
// both pairs the n-th record of a name with the n-th entry of that name,
// wherever the records stand now. The baseline is streamed: only one
// record's numbers for each of today's users are held, whatever the
// number of baselines.
namespace scan {

// Today's users in the baselines' order: by name hash, then record.
struct UsersByName {
  std::vector<std::uint64_t> hash;
  std::vector<std::uint32_t> record;
};

// Throws std::bad_alloc.
UsersByName SortUsersByName(const CapturedUsers& users);

// One set of numbers per record of today's users.dat: a baseline's, or
// what each user did in a period. `present`: the baseline has the user.
struct PeriodNumbers {
  std::vector<double> upload_bytes;
  std::vector<double> download_bytes;
  std::vector<double> calls;
  std::vector<double> messages;
  std::vector<std::uint8_t> present;
};

// The baseline taken now: every user's own numbers. Throws std::bad_alloc.
void TakeNumbersOfNow(const CapturedUsers& users, PeriodNumbers& numbers);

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
void StartJoin(PeriodNumbers& numbers, std::size_t records, JoinUse use, BaselineJoin& join);

// The next entries of the baseline, in its order.
void JoinChunk(const UsersByName& users, BaselineJoin& join,
               std::span<const history::BaselineEntry> entries, JoinUse use,
               PeriodNumbers& numbers);

// After a kLoad join of the current baseline: what each user did since it
// (a user it lacks counts from zero, as does a counter lower than it).
void AmountsSinceBaseline(const CapturedUsers& now, PeriodNumbers& numbers);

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
// table, only amounts above zero; the totals over every user. An amount
// that is not a number stops the run at its record (207) before any other
// rule looks at it; a total that overflows stops it there (205). Throws
// std::bad_alloc.
PeriodRanking RankPeriod(const PeriodNumbers& amounts, const CapturedUsers& users,
                         std::span<const TableRequest> tables);

}  // namespace scan

#endif  // MOLTNRAY_SCAN_PERIOD_PASS_H_
