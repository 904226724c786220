#ifndef MOLTNRAY_PLATFORM_FILE_IDENTITY_POSIX_H_
#define MOLTNRAY_PLATFORM_FILE_IDENTITY_POSIX_H_

#include <sys/stat.h>

#include <cstdint>

#include "platform/files.h"

namespace platform {

// A file's identity from its status: the one place on POSIX systems that
// says which of its fields tell files apart.
inline FileId FileIdOf(const struct stat& status) {
  return FileId{static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino), true};
}

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_FILE_IDENTITY_POSIX_H_
