#ifndef MOLTNRAY_SCAN_BLOCK_TOTALS_H_
#define MOLTNRAY_SCAN_BLOCK_TOTALS_H_

#include <cstddef>

#include "host/user_blocks.h"
#include "host/user_record.h"
#include "scan/run_totals.h"
#include "scan/stop_numbers.h"

namespace scan {

// The stop that `sum` = `total` + `value` calls for, or 0: 205 when two
// finite values overflow to an infinity, 207 when non-NaN values give a NaN
// (opposite infinities). A NaN or an infinity that was already there is
// summed as it is.
int NonFiniteSumStop(double total, double value, double sum);

// Adds the first `count` records of a block, one record after another:
// its uploaded bytes, downloaded bytes, messages and calls, in that order.
// Returns `count`, or the index of the record whose sum stops the run, with
// the stop's number in `*stop`; the totals then hold the records before it
// and that record's sums up to the one that stops.
std::size_t AddBlockToTotals(RunTotals& totals, const host::BlockNumbers& numbers,
                             std::size_t count, int* stop);

// Adds one user's numbers the same way, for a period list's totals; false
// when a sum stops the run, with the stop's number in `*stop`.
bool AddUserToTotals(RunTotals& totals, const host::UserNumbers& numbers, int* stop);

}  // namespace scan

#endif  // MOLTNRAY_SCAN_BLOCK_TOTALS_H_
