#ifndef MOLTNRAY_DRIVER_CHECK_SETUP_CHECK_H_
#define MOLTNRAY_DRIVER_CHECK_SETUP_CHECK_H_

#include "driver/cli/command_line.h"
#include "host/host_config.h"
#include "platform/file_system.h"

// driver/check/ serves --check alone: it renders the plan of the run
// (driver/run_plan.h), which the run itself acts on, and predicts the stops
// that only writing shows. Nothing here decides what a run does.
namespace driver {

// `moltnray --check NODE [OUTFILE]`: prints on standard output, one fact a
// line, what a run would use, then a verdict line. Writes, creates and
// changes nothing. Returns 0 when a run would work, or the exit code the
// run would end with. `location` is the lookup of NODE's user file made
// before the first line was written.
int RunSetupCheck(platform::FileSystem& fs, const CommandLine& line,
                  host::UserFileLocation location);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_CHECK_SETUP_CHECK_H_
