/*
 * Turns the cause that ended a read pass into the run's stop: the number is kept, and the cause
 * picks the subsystem and operation. Only a users.dat failure brings its own operation along.
 */
#include "driver/scan_stop.h"

namespace driver {

RunStop RunStopOf(const scan::ScanStop& stop) {
  switch (stop.cause) {
    case scan::StopCause::kNone:
      break;
    case scan::StopCause::kTotals:
      return RunStop{stop.number, Subsystem::kDriver, Operation::kAdd};
    case scan::StopCause::kKeyCompare:
      return RunStop{stop.number, Subsystem::kRanking, Operation::kCompare};
    case scan::StopCause::kMemory:
      return RunStop{stop.number, Subsystem::kRanking, Operation::kAllocate};
    case scan::StopCause::kUserFile:
      return RunStop{stop.number, Subsystem::kUserFile, StopOperation(stop.operation)};
  }
  // Reached by kNone, and by a value outside the enumeration.
  return RunStop{0, Subsystem::kDriver, Operation::kNone};
}

}  // namespace driver
