/*
 * Reduces what TellScanStop tells of a read pass to its stop.
 */
#include "driver/plan/scan_stop.h"

#include "driver/words/stop_words.h"

namespace driver {

RunStop RunStopOf(const scan::ScanStop& stop) { return TellScanStop(stop).stop; }

}  // namespace driver
