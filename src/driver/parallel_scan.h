#ifndef MOLTNRAY_DRIVER_PARALLEL_SCAN_H_
#define MOLTNRAY_DRIVER_PARALLEL_SCAN_H_

#include <cstdint>
#include <vector>

#include "driver/scan_plan.h"
#include "host/excluded_users.h"
#include "host/run_state.h"
#include "host/user_file.h"
#include "ranking/rank_entry.h"

namespace driver {

// The read pass on plan.threads threads, with the single-thread pass's
// results: the same totals, the same table (`rows`, first first, at most
// the table size) and the same stop at the same record.
//
// Each thread takes the next block of records, reads it with one
// positional read, decodes its numbers into a slot of a ring and keeps its
// own best entries. This thread takes the slots in block order and sums
// them with the checked additions of the single-thread pass, so the totals
// round exactly as there, and it decides a stop (totals, NaN key, read
// failure) at the first record that calls for one. The records past the
// blocks (a partial last record, records added meanwhile) are read as the
// single-thread pass reads them.
//
// Returns false, having read nothing, when the threads or their memory
// cannot be had: the single-thread pass is then the way.
bool ParallelReadPass(const host::RunOptions& options, const host::ExcludedUsers& excluded,
                      host::UserFile& users, std::int64_t file_size, const ScanPlan& plan,
                      host::RunTotals& totals, std::vector<ranking::RankEntry>& rows);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PARALLEL_SCAN_H_
