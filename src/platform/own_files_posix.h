#ifndef MOLTNRAY_PLATFORM_OWN_FILES_POSIX_H_
#define MOLTNRAY_PLATFORM_OWN_FILES_POSIX_H_

#include <sys/types.h>

#include <string>

namespace platform {

// open(2) of `path` with `flags` (O_CLOEXEC and O_NOFOLLOW added) and
// `mode`, each directory on the way opened in turn without following a
// link: a link anywhere in it is EACCES, as an untrusted link is refused.
// -1 and errno on failure.
int OpenWithoutLinks(const std::string& path, int flags, mode_t mode);

// The directory of `path`: "." for a name alone, "/" for one in the root.
inline std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_OWN_FILES_POSIX_H_
