#ifndef MOLTNRAY_PLATFORM_PATH_KIND_POSIX_H_
#define MOLTNRAY_PLATFORM_PATH_KIND_POSIX_H_

#include <sys/stat.h>

#include "platform/path_facts.h"

namespace platform {

// What a file is, from the type bits of its status.
inline PathKind PathKindOf(mode_t mode) {
  if (S_ISREG(mode)) return PathKind::kRegularFile;
  if (S_ISDIR(mode)) return PathKind::kDirectory;
  if (S_ISFIFO(mode)) return PathKind::kFifo;
  if (S_ISSOCK(mode)) return PathKind::kSocket;
  if (S_ISCHR(mode)) return PathKind::kCharacterDevice;
  if (S_ISBLK(mode)) return PathKind::kBlockDevice;
  return PathKind::kUnknown;
}

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_PATH_KIND_POSIX_H_
