#include "driver/run_totals.h"

#include <cmath>

#include "host/user_record.h"
#include "platform/run_stop.h"

namespace driver {

double CheckNonFiniteSum(double total, double value, double sum) {
  if (std::isinf(sum) && std::isfinite(total) && std::isfinite(value)) {
    platform::Stop(platform::kFloatOverflow, platform::Subsystem::kDriver, platform::Operation::kAdd);
  }
  if (std::isnan(sum) && !std::isnan(total) && !std::isnan(value)) {
    platform::Stop(platform::kFloatInvalid, platform::Subsystem::kDriver, platform::Operation::kAdd);
  }
  return sum;
}

void AddToTotals(RunTotals& totals, const unsigned char* record) {
  totals.UploadBytes = CheckedSum(totals.UploadBytes, host::RecordUploadBytes(record));
  totals.DownloadBytes = CheckedSum(totals.DownloadBytes, host::RecordDownloadBytes(record));
  totals.Messages = CheckedSum(totals.Messages, host::RecordMessages(record));
  totals.Calls = CheckedSum(totals.Calls, host::RecordCalls(record));
}

}  // namespace driver
