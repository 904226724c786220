#ifndef MOLTNRAY_DRIVER_CHECK_CHECK_BULLETIN_H_
#define MOLTNRAY_DRIVER_CHECK_CHECK_BULLETIN_H_

#include <optional>
#include <string>

#include "driver/check/check_report.h"
#include "driver/cli/command_line.h"
#include "driver/plan/run_plan.h"
#include "driver/words/run_stop.h"

namespace driver {

// The words of a stop that a target's decision found certain for its
// write (its `stop`), as the write meets it; `file` names what is written:
// "bulletin", "history".
std::string WriteStopText(const platform::BulletinTarget& target, const char* file);

// What a run would do with a list's bulletin, from the plan: its lines.
// Returns the stop that only writing meets (a socket, another user's file
// in a sticky directory ...), which a run meets once every target is
// decided and the earlier bulletins are written; none when writing would
// go through as far as can be known.
std::optional<RunStop> ReportBulletin(Report& report, const CommandLine& line,
                                      const PlannedList& list);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_CHECK_CHECK_BULLETIN_H_
