/*
 * Looks the standard handle up anew on each call and never closes it, as it belongs to the
 * process.
 */
#include <windows.h>

#include "platform/console.h"
#include "platform/process.h"

namespace platform {

const std::string_view kLineEnd = "\r\n";

// A missing standard handle is never reused for a file: writes to it fail
// instead (see WriteStandardStream).
Status OpenMissingStandardStreams() { return Status{}; }

FileId StandardStreamIdentity(StandardStream stream) {
  File standard;
  standard.handle =
      ::GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  FileId id;
  // The order matters: the handle must be usable before its type is asked, and only a disk file is
  // asked for its identity.
  if (standard.handle == INVALID_HANDLE_VALUE || standard.handle == nullptr ||
      ::GetFileType(standard.handle) != FILE_TYPE_DISK || !FileIdentity(standard, &id).ok()) {
    id = FileId{};
  }
  standard.handle = kNoHandle;  // the process's own: stays open
  return id;
}

KnownDevice StandardStreamDevice(StandardStream) { return KnownDevice::kNone; }

Status WriteStandardStream(StandardStream stream, std::string_view bytes) {
  HANDLE handle =
      ::GetStdHandle(stream == StandardStream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  // Null means the process has no such handle, INVALID_HANDLE_VALUE that the lookup failed; both
  // end as a failed write.
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) {
    return SystemFailure(ERROR_INVALID_HANDLE, Operation::kWrite);
  }
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return SystemFailure(static_cast<int>(::GetLastError()), Operation::kWrite);
    }
    // Goes on after the bytes taken, should WriteFile take fewer than asked.
    bytes.remove_prefix(written);
  }
  return Status{};
}

}  // namespace platform
