#ifndef MOLTNRAY_PLATFORM_FILE_IDENTITY_POSIX_H_
#define MOLTNRAY_PLATFORM_FILE_IDENTITY_POSIX_H_

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "platform/files.h"
#include "platform/process.h"

namespace platform {

// A file's identity from its status: the one place on POSIX systems that
// says which of its fields tell files apart.
inline FileId FileIdOf(const struct stat& status) {
  return FileId{static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino), true};
}

// Keeps `fd`, just opened for reading, as `file`, and its identity in `*id`
// where one is asked for; a directory is refused (EISDIR). On a failure
// the descriptor is closed.
inline Status KeepOpenedForReading(int fd, File& file, FileId* id) {
  File opened;
  opened.handle = fd;
  struct stat status;
  if (::fstat(fd, &status) != 0) return SystemFailure(errno, Operation::kOpen);
  if (S_ISDIR(status.st_mode)) return SystemFailure(EISDIR, Operation::kOpen);
  if (id != nullptr) *id = FileIdOf(status);
  file = std::move(opened);
  return Status{};
}

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_FILE_IDENTITY_POSIX_H_
