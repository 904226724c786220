#ifndef MOLTNRAY_PLATFORM_PATH_FACTS_H_
#define MOLTNRAY_PLATFORM_PATH_FACTS_H_

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// What a name leads to, links followed, as this user sees it.
enum class PathKind {
  kMissing,        // some part does not exist: `existing` is where it stops
  kDanglingLink,   // the name is a symbolic link to nothing
  kNotADirectory,  // `existing` is a file where a directory is needed
  kNotSearchable,  // this user may not search the directory `existing`
  kLinkLoop,       // a loop of symbolic links
  kRegularFile,
  kDirectory,
  kFifo,
  kSocket,
  kCharacterDevice,
  kBlockDevice,
  kUnknown,  // the system would not tell: `system_error`
};

struct PathFacts {
  PathKind kind = PathKind::kUnknown;
  std::string existing;  // see PathKind
  bool readable = false;
  bool writable = false;
  bool owner_known = false;
  std::uint32_t owner = 0;
  bool sticky = false;  // a directory whose entries only their owners may rename
  int system_error = 0;
};

// Looks, opening and changing nothing.
PathFacts LookAtPath(const std::string& path);

// Every entry of `directory` whose name is `name` ignoring ASCII case, in
// the order of the listing (none on Windows, whose names ignore case).
std::vector<std::string> CaseMatches(const std::string& directory, const std::string& name);

// The directory a relative name is taken from; empty when unknown.
std::string WorkingDirectory();

// Whether `path` names the same file from any working directory.
bool IsAbsolutePath(const std::string& path);

// Whether `c` separates the parts of a path of this system: '/', and on
// Windows '\\' as well.
bool IsPathSeparator(char c);

// The user whose rights a file operation has, and whether the system lets
// that user rename and replace any file (root).
std::uint32_t EffectiveUser();
bool PrivilegedUser();

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_PATH_FACTS_H_
