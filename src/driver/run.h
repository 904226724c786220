#ifndef MOLTNRAY_DRIVER_RUN_H_
#define MOLTNRAY_DRIVER_RUN_H_

#include <span>

namespace driver {

// One whole run for the command-line arguments (without the program's own
// name); returns the exit code. Every stop of the run ends here.
int RunProgram(std::span<const char* const> arguments);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_RUN_H_
