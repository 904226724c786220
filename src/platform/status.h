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

// What the system said of one operation, as the host's DOS tools number
// their I/O errors (2 file not found, 3 path not found, 5 access denied,
// 100 a short read, 101 a full disk ...). Deciding what a failure means for
// the run is up to the caller.
struct Status {
  int error_number = 0;  // 0: it worked
  Operation operation = Operation::kNone;

  bool ok() const { return error_number == 0; }
};

// A read returned fewer bytes than a whole record or block.
inline constexpr int kShortRead = 100;

inline Status Failure(int error_number, Operation operation) {
  return Status{error_number, operation};
}

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_STATUS_H_
