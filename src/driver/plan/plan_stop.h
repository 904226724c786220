/*
 * Notes in the plan the first stop its steps meet. The overloads that take a status or a line of
 * text build a PlanStop and hand it to the first one, which drops it when the plan already has
 * one.
 */
#ifndef MOLTNRAY_DRIVER_PLAN_PLAN_STOP_H_
#define MOLTNRAY_DRIVER_PLAN_PLAN_STOP_H_

#include <string>
#include <utility>

#include "driver/plan/run_plan.h"
#include "driver/words/run_stop.h"
#include "platform/status.h"

// How a step of the plan notes a stop: only the first counts.
namespace driver {

inline void StopAt(RunPlan& plan, PlanStop stop) {
  if (!plan.stop) plan.stop = std::move(stop);
}

// An ok status changes nothing, so a step can pass a result on untested.
inline void StopAt(RunPlan& plan, const platform::Status& status, Subsystem subsystem) {
  if (status.ok()) return;
  PlanStop stop;
  stop.kind = PlanStop::Kind::kStop;
  stop.stop = RunStop{status.error_number, subsystem, StopOperation(status.operation)};
  StopAt(plan, stop);
}

inline void StopWithLine(RunPlan& plan, PlanStop::Kind kind, std::string message) {
  PlanStop stop;
  stop.kind = kind;
  stop.message = std::move(message);
  StopAt(plan, std::move(stop));
}

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_PLAN_STOP_H_
