#ifndef MOLTNRAY_DRIVER_PLAN_MAKE_RUN_PLAN_H_
#define MOLTNRAY_DRIVER_PLAN_MAKE_RUN_PLAN_H_

#include "driver/cli/command_line.h"
#include "driver/plan/run_log.h"
#include "driver/plan/run_plan.h"
#include "host/host_config.h"
#include "platform/file_system.h"

// The run's sequence of steps, which make its plan: the run acts on it,
// --check renders it.
namespace driver {

// The run's first step: the lookup of the node's user file, made before
// the first line is written, so that no line reaches config.NODE or
// users.dat through a stream the shell opened on one of them. It writes
// nothing; its failures stop the run later, at the step that needs the
// files (MakeRunPlan takes what it found).
host::UserFileLocation LookUpHostFiles(platform::FileSystem& fs, const CommandLine& line);

// True when some bulletin of the run shows its date or time: the others
// need no time zone, which is read from a file.
bool ShowsRunTime(const RunPlan& plan);

// True when the run writes a file on a disk (a bulletin or the history):
// whether the disk has room for it is known only when it is written.
bool RoomKnownOnlyWhenWritten(const RunPlan& plan);

// Makes the plan of the run that `line` asks for, step by step, every file
// looked at, read and opened through `fs`: the lists,
// the check of `log` (looked at by the caller) against every file the run
// names, the template, SOURCE_DATE_EPOCH where the run uses its time, the
// exclusions, the history of the period lists (its header), the
// configuration (`location`, looked up before the first line was written)
// and users.dat, with a history the bulletins' wrong command lines, the
// history's lock and its header read again under it, the read pass, the
// period lists' baselines, each list's
// target and the check that no file is named twice, the history's own, and
// whose the files it makes will be.
RunPlan MakeRunPlan(platform::FileSystem& fs, const CommandLine& line,
                    host::UserFileLocation location, PlanReader reader, RunLog& log);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_MAKE_RUN_PLAN_H_
