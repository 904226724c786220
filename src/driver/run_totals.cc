/*
 * Adds a user record's four numbers to the run's totals and rules on sums that are not finite.
 * AddToTotals goes through CheckedSum, which calls CheckNonFiniteSum only once a sum has come out
 * infinite or NaN.
 */
#include "driver/run_totals.h"

#include <cmath>

#include "driver/run_stop.h"

namespace driver {

double CheckNonFiniteSum(double total, double value, double sum) {
  // An operand that was infinite already is no overflow: infinity + 1 passes through as infinity.
  if (std::isinf(sum) && std::isfinite(total) && std::isfinite(value)) {
    Stop(kFloatOverflow, Subsystem::kDriver, Operation::kAdd);
  }
  // Met when infinity and -infinity are added; a NaN operand just carries on.
  if (std::isnan(sum) && !std::isnan(total) && !std::isnan(value)) {
    Stop(kFloatInvalid, Subsystem::kDriver, Operation::kAdd);
  }
  return sum;
}

void AddToTotals(host::RunTotals& totals, host::UserRecordBytes record) {
  totals.UploadBytes = CheckedSum(totals.UploadBytes, host::RecordUploadBytes(record));
  totals.DownloadBytes = CheckedSum(totals.DownloadBytes, host::RecordDownloadBytes(record));
  totals.Messages = CheckedSum(totals.Messages, host::RecordMessages(record));
  totals.Calls = CheckedSum(totals.Calls, host::RecordCalls(record));
}

}  // namespace driver
