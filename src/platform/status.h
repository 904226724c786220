#ifndef MOLTNRAY_PLATFORM_STATUS_H_
#define MOLTNRAY_PLATFORM_STATUS_H_

#include <cstdint>

namespace platform {

// The operation a status or a stop is about. The values are those the stop
// message shows after the colon.
enum class Operation : std::uint16_t {
  kNone = 0x0000,
  kOpen = 0x0001,  // open or create
  kRead = 0x0002,
  kWrite = 0x0004,
  kClose = 0x0005,
  kFlush = 0x0006,     // flush to disk
  kRename = 0x0007,    // put a finished file in place
  kStatus = 0x0008,    // file status or permissions
  kAdd = 0x0009,       // summing the run's totals
  kCompare = 0x000A,   // comparing ranking keys
  kAllocate = 0x000B,  // memory for the run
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

// The numbers of the run's stops that are not I/O errors; each is also the
// exit code.
inline constexpr int kOutOfMemory = 203;
inline constexpr int kFloatOverflow = 205;  // a total grew beyond a double
inline constexpr int kFloatInvalid = 207;   // an invalid operation, such as a key that is no number
// An exception that the run did not expect (a fault of the program).
inline constexpr int kInternalFailure = 217;
inline constexpr int kUserBreakExit = 255;

// Which of the run's files a status is about, so that whoever reports it
// need not work that out again from names. Fixed: a status never allocates.
enum class FileRole : std::uint8_t {
  kNone,  // no file, or the caller knows
  kConfig,
  kUserFile,
  kBulletin,
  kExcludeFile,
  kTemplate,
};

// What the system said of one operation, as one of the numbers above or
// another the system passes through. Deciding what a failure means for the
// run is up to the caller.
struct Status {
  int error_number = 0;  // 0: it worked
  Operation operation = Operation::kNone;
  FileRole role = FileRole::kNone;

  bool ok() const { return error_number == 0; }
};

inline Status Failure(int error_number, Operation operation, FileRole role = FileRole::kNone) {
  return Status{error_number, operation, role};
}

// `status`, told as being about the file in `role` when it is a failure.
inline Status InRole(Status status, FileRole role) {
  if (!status.ok()) status.role = role;
  return status;
}

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_STATUS_H_
