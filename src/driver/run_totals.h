#ifndef MOLTNRAY_DRIVER_RUN_TOTALS_H_
#define MOLTNRAY_DRIVER_RUN_TOTALS_H_

#include <cmath>

#include "host/run_state.h"
#include "host/user_record.h"

namespace driver {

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

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_RUN_TOTALS_H_
