#ifndef MOLTNRAY_PLATFORM_FILE_IDENTITY_POSIX_H_
#define MOLTNRAY_PLATFORM_FILE_IDENTITY_POSIX_H_

#include <fcntl.h>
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

// Keeps `fd`, just opened to append to without waiting, as `file`: its
// writes may wait again (a FIFO whose reader is slow).
inline void KeepOpenedForAppending(int fd, File& file) {
  File opened;
  opened.handle = fd;
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  file = std::move(opened);
}

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_FILE_IDENTITY_POSIX_H_
