#ifndef MOLTNRAY_PLATFORM_STATUS_H_
#define MOLTNRAY_PLATFORM_STATUS_H_

#include <cstdint>

namespace platform {

// The operation a status is about. The values are those the stop message
// shows after the colon.
enum class Operation : std::uint16_t {
  kNone = 0x0000,
  kOpen = 0x0001,  // open or create
  kRead = 0x0002,
  kWrite = 0x0004,
  kClose = 0x0005,
  kFlush = 0x0006,   // flush to disk
  kRename = 0x0007,  // put a finished file in place
  kStatus = 0x0008,  // file status or permissions
};

// The numbers a failure is told by, as the host's DOS tools number them.
// The system's own errors become these (see ErrorNumber in process.h).
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kSharingViolation = 32;  // another node holds the file
inline constexpr int kShortRead = 100;        // fewer bytes than a whole record or block
inline constexpr int kDiskFull = 101;         // a write that does not complete
// A drive's hardware errors: 150 plus the critical-error code.
inline constexpr int kWriteProtected = 150;
inline constexpr int kDriveNotReady = 152;
inline constexpr int kWriteFault = 160;
inline constexpr int kReadFault = 161;
inline constexpr int kGeneralFailure = 162;

// What the system said of one operation, as one of the numbers above or
// another the system passes through. Deciding what a failure means for the
// run, and whose file it was, is up to the caller.
struct Status {
  int error_number = 0;  // 0: it worked
  Operation operation = Operation::kNone;

  bool ok() const { return error_number == 0; }
};

inline Status Failure(int error_number, Operation operation) {
  return Status{error_number, operation};
}

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_STATUS_H_
