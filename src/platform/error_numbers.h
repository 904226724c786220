#ifndef MOLTNRAY_PLATFORM_ERROR_NUMBERS_H_
#define MOLTNRAY_PLATFORM_ERROR_NUMBERS_H_

#include <string>

#include "platform/run_stop.h"

namespace platform {

// The DOS error number that an operating-system error stands for. Read
// operations report a device fault as 161, all others as 160.
int ErrorNumber(int os_error, Operation operation);

// For a failed open of an existing file: a missing file is 2 when its
// directory exists and 3 when it does not.
int OpenErrorNumber(int os_error, const std::string& path);

// Stops the run when `os_error` is not 0.
void CheckIo(int os_error, Subsystem subsystem, Operation operation);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_ERROR_NUMBERS_H_
