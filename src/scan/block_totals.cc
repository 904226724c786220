#include "scan/block_totals.h"

#include <cmath>

namespace scan {

int NonFiniteSumStop(double total, double value, double sum) {
  if (std::isinf(sum) && std::isfinite(total) && std::isfinite(value)) return kFloatOverflow;
  if (std::isnan(sum) && !std::isnan(total) && !std::isnan(value)) return kFloatInvalid;
  return 0;
}

namespace {

// A sum as a double holds it. The x87 unit of a 32-bit build keeps sums in
// 80 bits until they are stored: there each is stored, so that every total
// rounds after every addition, as on every other build and at any block
// size, and a sum beyond a double's range is seen as it is made.
inline double AsStored(double sum) {
#if defined(__i386__) && !defined(__SSE2_MATH__)
  volatile double stored = sum;
  return stored;
#else
  return sum;
#endif
}

// false when the sum stops the run.
inline bool AddChecked(double& total, double value, int* stop) {
  double sum = AsStored(total + value);
  if (!std::isfinite(sum)) [[unlikely]] {
    *stop = NonFiniteSumStop(total, value, sum);
    if (*stop != 0) return false;
  }
  total = sum;
  return true;
}

}  // namespace

std::size_t AddBlockToTotals(RunTotals& totals, const host::BlockNumbers& numbers,
                             std::size_t count, int* stop) {
  // Local copies keep the four sums in registers.
  double upload = totals.UploadBytes;
  double download = totals.DownloadBytes;
  double messages = totals.Messages;
  double calls = totals.Calls;
  std::size_t i = 0;
  for (; i < count; ++i) {
    if (!AddChecked(upload, numbers.upload_bytes[i], stop)) break;
    if (!AddChecked(download, numbers.download_bytes[i], stop)) break;
    // 32-bit counts never make a sum that is not finite.
    messages += numbers.messages[i];
    calls += numbers.calls[i];
  }
  totals.UploadBytes = upload;
  totals.DownloadBytes = download;
  totals.Messages = messages;
  totals.Calls = calls;
  return i;
}

bool AddUserToTotals(RunTotals& totals, const host::UserNumbers& numbers, int* stop) {
  return AddChecked(totals.UploadBytes, numbers.upload_bytes, stop) &&
         AddChecked(totals.DownloadBytes, numbers.download_bytes, stop) &&
         AddChecked(totals.Messages, numbers.messages, stop) &&
         AddChecked(totals.Calls, numbers.calls, stop);
}

}  // namespace scan
