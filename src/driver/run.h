#ifndef MOLTNRAY_DRIVER_RUN_H_
#define MOLTNRAY_DRIVER_RUN_H_

#include <string>
#include <vector>

namespace driver {

inline constexpr int kExitUsage = 64;
inline constexpr int kExitNoUserFile = 1;

// One whole run for the command-line arguments (without the program's own
// name); returns the exit code.
int RunProgram(const std::vector<std::string>& arguments);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_RUN_H_
