#ifndef MOLTNRAY_DRIVER_PLAN_PLAN_HISTORY_H_
#define MOLTNRAY_DRIVER_PLAN_PLAN_HISTORY_H_

#include <cstdint>
#include <string>

#include "driver/cli/command_line.h"
#include "driver/plan/run_log.h"
#include "driver/plan/run_plan.h"
#include "platform/process.h"

// The steps of the plan that serve the period lists.
namespace driver {

// After the exclusions, before config.NODE: the history of the period
// lists, where its name leads (the bulletins' rule for links), its place
// among the run's files and its header, read and checked before anything
// is made beside it. A --drop-future-baselines without such a history is a
// wrong command line.
void PlanHistory(RunPlan& plan, const CommandLine& line);

// After users.dat is open and the bulletins' names are decided (a wrong
// command line among them makes no file): the history's lock. Once no
// bulletin of the run is the history or its lock, a run waits for its turn on it (the lock
// beside the file the name leads to, made when missing, held until the
// history is replaced), removes what a killed run left of the history's
// temporaries and reads the header again; --check neither waits nor makes
// a file. The run's time is read then; the baselines taken after it are
// dropped where the command line asks, and each period kind the lists
// cover is told whether this run takes a new baseline of it, and warned of
// where a baseline is later than the run.
void PlanHistoryTurn(RunPlan& plan, const CommandLine& line, PlanReader reader);

// After the read pass: each period list's rows, numbers and totals, from
// the users as the pass found them and the history's baselines.
void PlanPeriods(RunPlan& plan);

// After the bulletins' targets: where a history that changes goes.
void PlanHistoryTarget(RunPlan& plan, PlanReader reader);

// Last, as the run's first write: the history's replacement, where its
// target's decision found a stop certain (another user's history in a
// sticky directory of another owner), stops there, before any bulletin.
void PlanHistoryWrite(RunPlan& plan);

// The run's step once the plan has no stop, before the first bulletin: the
// history written anew with the baselines the plan takes, through the
// plan's file system. A failure leaves the old one as it was; `*fault` is
// that of a history found changed since it was read.
platform::Status ReplacePlannedHistory(RunPlan& plan, history::Fault* fault);

// A baseline's time as the run's lines show it, in local time:
// "Mon 28 Dec 2026 04:30:00".
std::string BaselineTimeText(std::int64_t seconds);

// The day of a history's record of its week start (history_file.h), and
// the option that gives it: "Monday (--week-start monday)".
std::string WeekStartWords(std::uint32_t record);

// The text of a stop at a history that is no history this run can use
// (`history.fault`): what is wrong and how to mend it or move it aside.
std::string BadHistoryText(const HistoryStep& history,
                           platform::ShellKind shell = platform::kShell);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_PLAN_HISTORY_H_
