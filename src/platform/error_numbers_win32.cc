#include <windows.h>

#include "platform/error_numbers.h"

namespace platform {

// Windows' own error codes are the DOS numbers already (2 file not found,
// 3 path not found, 5 access denied, 32 sharing violation ...); only a full
// disk and the drive faults are told as DOS run-time errors tell them.
int ErrorNumber(int os_error, Operation) {
  switch (os_error) {
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return 101;
    case ERROR_DIRECTORY:  // a temporary file asked for in a missing directory
      return ERROR_PATH_NOT_FOUND;
    default:
      break;
  }
  // ERROR_WRITE_PROTECT (19) to ERROR_GEN_FAILURE (31): 150 and up.
  if (os_error >= ERROR_WRITE_PROTECT && os_error <= ERROR_GEN_FAILURE) {
    return 150 + (os_error - ERROR_WRITE_PROTECT);
  }
  return os_error;
}

int OpenErrorNumber(int os_error, const std::string&) {
  return ErrorNumber(os_error, Operation::kOpen);
}

void CheckIo(int os_error, Subsystem subsystem, Operation operation) {
  if (os_error != 0) Stop(ErrorNumber(os_error, operation), subsystem, operation);
}

}  // namespace platform
