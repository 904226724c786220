#ifndef MOLTNRAY_DRIVER_STOP_WORDS_H_
#define MOLTNRAY_DRIVER_STOP_WORDS_H_

#include <string>

#include "bulletin/bulletin_writer.h"
#include "driver/command_line.h"
#include "driver/run_plan.h"
#include "driver/run_stop.h"
#include "platform/status.h"

// Why a run stopped, in words for a sysop who sees no screen: the quiet
// run's last line and the log's line say it the same way.
namespace driver {

// The cause of a failure: "file not found", "disk full", or "error N" for a
// number the system passed through.
std::string CauseWords(int error_number);

// "NAME (MAPPED): CAUSE", names shown escaped; the mapped name is left out
// when it is the name as written or unknown.
std::string FileStopWords(const std::string& name, const std::string& mapped,
                          const std::string& cause);

// The plan's first stop in words; empty when the plan has none.
std::string PlanStopWords(const CommandLine& line, const RunPlan& plan);

// A failure while the bulletin of `list` is written: the bulletin's own,
// or users.dat's as its rows are read back.
std::string WriteStopWords(const RunPlan& plan, const PlannedList& list,
                           const bulletin::WrittenBulletin& written);

// A stop of no file of the run: the console, memory, a break.
std::string RunStopWords(const RunStop& stop);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_STOP_WORDS_H_
