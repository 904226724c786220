#ifndef MOLTNRAY_SCAN_RUN_TOTALS_H_
#define MOLTNRAY_SCAN_RUN_TOTALS_H_

namespace scan {

// What the read pass sums over every user record, excluded users included:
// the footer's totals.
struct RunTotals {
  double UploadBytes = 0.0;
  double DownloadBytes = 0.0;
  double Calls = 0.0;
  double Messages = 0.0;
};

}  // namespace scan

#endif  // MOLTNRAY_SCAN_RUN_TOTALS_H_
