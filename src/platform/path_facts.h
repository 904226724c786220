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

// A character device that this system always answers in the same known
// way: one whose every write fails for want of room (/dev/full), and the
// process's controlling terminal (/dev/tty), which a process without one
// cannot open.
enum class KnownDevice { kNone, kAlwaysFull, kControllingTerminal };

struct PathFacts {
  PathKind kind = PathKind::kUnknown;
  std::string existing;  // see PathKind
  bool readable = false;
  bool writable = false;
  bool owner_known = false;
  std::uint32_t owner = 0;
  bool sticky = false;  // a directory whose entries only their owners may rename
  KnownDevice device = KnownDevice::kNone;
  int system_error = 0;
};

// Looks, opening and changing nothing.
PathFacts LookAtPath(const std::string& path);

// The descriptor that a name stands for without a look at the file system
// (/dev/stdin, /dev/fd/N, /proc/self/fd/N ...), or -1: a name of a file
// the shell handed over open, not one reached through a path (none on
// Windows).
int DescriptorOfStreamName(const std::string& path);

// The known device that descriptor `descriptor` is open on (none on
// Windows).
KnownDevice DeviceOfDescriptor(int descriptor);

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

// The user whose rights a file operation has.
std::uint32_t EffectiveUser();

// The name of the user `user` (a file's owner), as the system's user list
// gives it; empty when it has none (Windows: not asked).
std::string UserName(std::int64_t user);

// What the system lets this process do to files that are not its user's,
// from its effective capabilities (not from being root: a hardened service
// or a container may be root without them, and an ordinary user may have
// one).
struct ProcessRights {
  bool act_as_any_owner = false;  // CAP_FOWNER: set any file's mode, rename in a sticky directory
  bool give_files_away = false;   // CAP_CHOWN: give a file to another user
};
ProcessRights RightsOfThisProcess();

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_PATH_FACTS_H_
