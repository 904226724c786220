#ifndef MOLTNRAY_DRIVER_RUN_TOTALS_H_
#define MOLTNRAY_DRIVER_RUN_TOTALS_H_

#include <cmath>
#include <cstddef>

#include "host/run_state.h"
#include "host/user_blocks.h"
#include "host/user_record.h"

namespace driver {

// The stop that `sum` = `total` + `value` calls for, as below, or 0.
int NonFiniteSumStop(double total, double value, double sum);

// Stops the run for a sum that is not finite when it should be: 205 when
// two finite values overflow to an infinity, 207 when non-NaN values give a
// NaN (opposite infinities). Otherwise returns `sum`.
double CheckNonFiniteSum(double total, double value, double sum);

// `total` + `value`, checked as above. A NaN or an infinity that was already
// there is summed as it is.
inline double CheckedSum(double total, double value) {
  double sum = total + value;
  if (std::isfinite(sum)) [[likely]]
    return sum;
  return CheckNonFiniteSum(total, value, sum);
}

// Adds the record's uploaded bytes, downloaded bytes, messages and calls,
// in that order.
void AddToTotals(host::RunTotals& totals, host::UserRecordBytes record);

// Adds the first `count` records of a block as AddToTotals would, one
// record after another. Returns `count`, or the index of the record whose
// sum stops the run, with the stop's number in `*stop`.
std::size_t AddBlockToTotals(host::RunTotals& totals, const host::BlockNumbers& numbers,
                             std::size_t count, int* stop);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_RUN_TOTALS_H_
