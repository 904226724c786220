#ifndef MOLTNRAY_HISTORY_PERIOD_PASS_H_
#define MOLTNRAY_HISTORY_PERIOD_PASS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "history/history_file.h"
#include "host/user_record.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/status.h"
#include "ranking/rank_entry.h"
#include "scan/period_row.h"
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
namespace history {

// Today's users in the baselines' order: by name hash, then record; each
// with its numbers now, as a baseline taken now holds them.
struct UsersByName {
  std::vector<BaselineEntry> now;
  std::vector<std::uint32_t> record;
  std::vector<std::uint8_t> excluded;  // 1: in no table
};

// Takes the users from `users`, which is left empty. Throws std::bad_alloc.
UsersByName SortUsersByName(scan::CapturedUsers& users);

// Where a period's numbers stand at one of its ends: a baseline of the
// history (its index in the baselines given to RankPeriods), or the users
// as they are now.
struct PeriodEnd {
  bool now = false;
  std::size_t baseline = 0;
};

// One list of a period: ranked by which number, how many rows, and the
// caller's list it is (handed back with its table).
struct PeriodTableRequest {
  host::RankMode mode = host::RankMode::kUploads;
  std::size_t rows = 0;
  std::size_t list = 0;
};

// One period to rank: from its start to its end (none: now, the period
// under way), and its lists.
struct PeriodRequest {
  PeriodEnd from;
  std::optional<PeriodEnd> to;
  std::vector<PeriodTableRequest> tables;
};

// One list's table: the caller's list it is and its rows, first first.
struct PeriodTable {
  std::size_t list = 0;
  std::vector<scan::PeriodRow> rows;
};

// The lists of one period, ranked by what each user did in it.
struct PeriodRanking {
  scan::RunTotals totals;           // over every user, excluded or not
  std::vector<PeriodTable> tables;  // in the order asked
};

struct PeriodPass {
  std::vector<PeriodRanking> periods;  // in the order asked
  scan::ScanStop stop;                 // 207, 205: then no period is ranked
  platform::Status read;               // reading the history
  Fault fault = Fault::kNone;          // a baseline changed since it was written
};

// Ranks every period in one walk through today's users and the baselines
// they need, each streamed from `history_file` once whatever the number of
// periods it serves. A user a start's baseline lacks counts from zero (a
// new caller), as does a counter lower than there (reset); in a last
// period, a user its end's baseline lacks did nothing. The lists follow
// the all-time rules: the larger first, the later record first among
// equals, excluded users in no table, only amounts above zero; the totals
// over every user, added name by name in the baselines' order (the same
// sums however the records are ordered). An amount that is not a number
// stops the run at the first record that has one (207) before any other
// rule looks at it; a total that overflows stops it (205). Each baseline is
// read to its end and its checksum checked. Throws std::bad_alloc.
PeriodPass RankPeriods(platform::FileSystem& fs, platform::File* history_file,
                       std::span<const BaselineInfo> baselines, const UsersByName& users,
                       std::span<const PeriodRequest> periods);

}  // namespace history

#endif  // MOLTNRAY_HISTORY_PERIOD_PASS_H_
