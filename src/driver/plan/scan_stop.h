#ifndef MOLTNRAY_DRIVER_PLAN_SCAN_STOP_H_
#define MOLTNRAY_DRIVER_PLAN_SCAN_STOP_H_

#include "driver/words/run_stop.h"
#include "scan/read_pass.h"

namespace driver {

// The run's stop for what ended a read pass, where it happened; number 0
// when the pass went through.
RunStop RunStopOf(const scan::ScanStop& stop);

// Stops the run when the read pass did not go through.
inline void StopOnScanFailure(const scan::ScanStop& stop) {
  if (stop.cause != scan::StopCause::kNone) throw RunStopOf(stop);
}

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_SCAN_STOP_H_
