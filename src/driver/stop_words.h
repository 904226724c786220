#ifndef MOLTNRAY_DRIVER_STOP_WORDS_H_
#define MOLTNRAY_DRIVER_STOP_WORDS_H_

#include <cstdint>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "driver/command_line.h"
#include "driver/run_plan.h"
#include "driver/run_stop.h"
#include "platform/status.h"
#include "platform/write_target.h"

// Why a run stopped, in words for a sysop who sees no screen: the quiet
// run's last line and the log's line say it the same way.
namespace driver {

// The cause of a failure: "file not found", "disk full", or "error N" for a
// number the system passed through.
std::string CauseWords(int error_number);

// "NAME (MAPPED): CAUSE", names shown escaped: NAME as given, MAPPED (the
// path it leads to on this system) with this system's separators
// throughout, and left out when it is the name as given or unknown.
std::string FileStopWords(const std::string& name, const std::string& mapped,
                          const std::string& cause);

// A user as the words show one: "root (uid 0)", or "uid 1001" where the
// system has no name for it.
std::string UserWords(std::int64_t user);

// Why an existing file of the run refuses this user (TargetReason::
// kNotWritable): "this user may not write it", or, for another user's
// file, whose it is, its mode and what to do.
std::string NotWritableWords(const platform::BulletinTarget& target);

// Why the history cannot be replaced whole where its name leads (a target
// refused, or one that would be written in place).
std::string HistoryTargetWords(const platform::BulletinTarget& target);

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
