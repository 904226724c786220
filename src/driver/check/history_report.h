#ifndef MOLTNRAY_DRIVER_CHECK_HISTORY_REPORT_H_
#define MOLTNRAY_DRIVER_CHECK_HISTORY_REPORT_H_

#include "driver/check/check_report.h"
#include "driver/cli/command_line.h"
#include "driver/plan/run_plan.h"

namespace driver {

// The history of the period lists as the plan found it: new, its baselines
// and when each was taken, or what is wrong with it; the baselines this run
// would take; and what each period list would cover.
void ReportHistory(Report& report, const CommandLine& line, const RunPlan& plan);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_CHECK_HISTORY_REPORT_H_
