#ifndef MOLTNRAY_DRIVER_RUN_TOTALS_H_
#define MOLTNRAY_DRIVER_RUN_TOTALS_H_

#include "driver/run_state.h"
#include "host/user_record.h"

namespace driver {

// `total` + `value`, stopping the run with 205 when two finite values
// overflow to an infinity and with 207 when non-NaN values give a NaN
// (opposite infinities). A NaN that was already there is summed as it is.
double CheckedSum(double total, double value);

// Adds the record's uploaded bytes, downloaded bytes, messages and calls,
// in that order.
void AddToTotals(RunTotals& totals, const unsigned char* record);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_RUN_TOTALS_H_
