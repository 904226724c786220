#ifndef MOLTNRAY_DRIVER_PLAN_HISTORY_H_
#define MOLTNRAY_DRIVER_PLAN_HISTORY_H_

#include "driver/command_line.h"
#include "driver/run_log.h"
#include "driver/run_plan.h"

// The steps of the plan that serve the period lists.
namespace driver {

// After the exclusions, before config.NODE: the history of the period
// lists. A run waits for its turn on it (the lock beside it, held until the
// run ends) before it reads it; --check neither waits nor makes a file.
// Its header is read and checked, and each period kind the lists cover is
// told whether this run takes a new baseline of it.
void PlanHistory(RunPlan& plan, const CommandLine& line, PlanReader reader);

// After the read pass: each period list's rows, numbers and totals, from
// the users as the pass found them and the history's baselines.
void PlanPeriods(RunPlan& plan);

// After the bulletins' targets: where a history that changes goes.
void PlanHistoryTarget(RunPlan& plan, PlanReader reader);

// The text of a stop at a history that is no history this run can use.
std::string BadHistoryText(const std::string& name, history::Fault fault);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_HISTORY_H_
