/*
 * Answers questions about paths, devices, users and process rights from file status calls, the
 * user database and /proc. LookAtPath is the centre: one stat decides whether the name leads
 * somewhere, and if not, its errno picks the kind and the helper that walks the path again to find
 * the part at fault. Access is tested with the effective user's rights, as a real open would be.
 */
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/decimal.h"
#include "platform/files.h"
#include "platform/path_facts.h"
#include "platform/path_kind_posix.h"

namespace platform {

namespace {

// Linux's numbers of /dev/full (1, 7) and of /dev/tty (5, 0).
KnownDevice DeviceOf(const struct stat& status) {
  if (!S_ISCHR(status.st_mode)) return KnownDevice::kNone;
  if (major(status.st_rdev) == 1 && minor(status.st_rdev) == 7) return KnownDevice::kAlwaysFull;
  if (major(status.st_rdev) == 5 && minor(status.st_rdev) == 0) {
    return KnownDevice::kControllingTerminal;
  }
  return KnownDevice::kNone;
}

// The first directory on the way to `path` that this user may not search.
std::string FirstUnsearchable(const std::string& path) {
  // Tests each prefix that ends before a slash: for "/a/b/c" that is "/a", then "/a/b". The last
  // name is not tested, since reaching it needs search rights only on the directories before it.
  std::string::size_type slash = path.find('/', path[0] == '/' ? 1 : 0);
  while (slash != std::string::npos) {
    std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    if (::faccessat(AT_FDCWD, directory.c_str(), X_OK, AT_EACCESS) != 0) return directory;
    slash = path.find('/', slash + 1);
  }
  return {};
}

// The first part on the way that exists but is no directory.
std::string FirstNonDirectory(const std::string& path) {
  std::string::size_type slash = path.find('/', 1);
  while (slash != std::string::npos) {
    std::string part = path.substr(0, slash);
    struct stat status;
    // A part that stat cannot reach is passed over. For "log/" where "log" is a file, the part
    // "log" is returned.
    if (::stat(part.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) return part;
    slash = path.find('/', slash + 1);
  }
  return {};
}

}  // namespace

KnownDevice DeviceOfDescriptor(int descriptor) {
  struct stat status;
  // A descriptor that is not open gives kNone, just like one on an ordinary file.
  if (::fstat(descriptor, &status) != 0) return KnownDevice::kNone;
  return DeviceOf(status);
}

PathFacts LookAtPath(const std::string& path) {
  PathFacts facts;
  if (path.empty()) {
    facts.kind = PathKind::kMissing;
    return facts;
  }
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    facts.kind = PathKindOf(status.st_mode);
    facts.existing = path;
    facts.readable = ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
    facts.writable = ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    facts.owner_known = true;
    facts.owner = static_cast<std::uint32_t>(status.st_uid);
    facts.sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
    facts.device = DeviceOf(status);
    return facts;
  }
  // Saved at once, because the lstat and the path walks below may overwrite errno.
  facts.system_error = errno;
  switch (facts.system_error) {
    case ENOENT: {
      struct stat link;
      // stat follows links and lstat does not follow the last one, so a name that only lstat finds
      // is a link whose target is missing.
      if (::lstat(path.c_str(), &link) == 0) {
        facts.kind = PathKind::kDanglingLink;
        facts.existing = path;
      } else {
        facts.kind = PathKind::kMissing;
        facts.existing = ExistingPart(path);
      }
      break;
    }
    case ELOOP:
      facts.kind = PathKind::kLinkLoop;
      break;
    case ENOTDIR:
      facts.kind = PathKind::kNotADirectory;
      facts.existing = FirstNonDirectory(path);
      break;
    case EACCES:
      facts.kind = PathKind::kNotSearchable;
      facts.existing = FirstUnsearchable(path);
      break;
    default:
      facts.kind = PathKind::kUnknown;
  }
  return facts;
}

std::vector<std::string> CaseMatches(const std::string& directory, const std::string& name) {
  std::vector<std::string> matches;
  DIR* listing = ::opendir(directory.empty() ? "." : directory.c_str());
  if (listing == nullptr) return matches;
  // An entry spelled exactly like `name` is among the matches too. Each name is copied because the
  // next readdir may overwrite the entry.
  while (const dirent* entry = ::readdir(listing)) {
    if (EqualIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  return matches;
}

std::string WorkingDirectory() {
  std::string buffer(PATH_MAX, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  // getcwd ends the path with a NUL inside the larger buffer; the string is cut there so that its
  // size is the path's length.
  buffer.resize(buffer.find('\0'));
  return buffer;
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool IsPathSeparator(char c) { return c == '/'; }

std::uint32_t EffectiveUser() { return static_cast<std::uint32_t>(::geteuid()); }

std::string UserName(std::int64_t user) {
  if (user < 0) return {};
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // A user without an entry is no error to getpwuid_r: it returns 0 and leaves `found` null, so
  // both are checked. pw_name points into `buffer`, and the return copies it out before the buffer
  // goes.
  if (::getpwuid_r(static_cast<uid_t>(user), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_name == nullptr) {
    return {};
  }
  return found->pw_name;
}

ProcessRights RightsOfThisProcess() {
  // The effective set, as the kernel shows it in hexadecimal; where it
  // cannot be read, root is taken to have them all.
  std::optional<std::uint64_t> effective;
  std::string status;
  if (ReadFileUpTo("/proc/self/status", 64 * 1024, &status).ok()) {
    // The leading newline ties the match to the start of a line, and the 8 added below is the
    // length of this search text.
    std::size_t at = status.find("\nCapEff:");
    if (at != std::string::npos) {
      at = status.find_first_not_of(" \t", at + 8);
      std::size_t end = status.find('\n', at);
      if (at != std::string::npos) {
        effective =
            ParseDigits(std::string_view(status).substr(at, end - at), 16, ~std::uint64_t{0});
      }
    }
  }
  constexpr std::uint64_t kChown = 1u << 0;
  constexpr std::uint64_t kFowner = 1u << 3;
  // CapEff 0000000000000009 has bits 0 and 3 set and so gives both rights; 0000000000000001 gives
  // only give_files_away. A value that does not parse falls back on the user id, like an
  // unreadable file.
  const std::uint64_t rights = effective ? *effective : (::geteuid() == 0 ? ~std::uint64_t{0} : 0);
  return ProcessRights{(rights & kFowner) != 0, (rights & kChown) != 0};
}

}  // namespace platform
