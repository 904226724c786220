#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/files.h"
#include "platform/path_facts.h"

namespace platform {

namespace {

PathKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return PathKind::kRegularFile;
  if (S_ISDIR(mode)) return PathKind::kDirectory;
  if (S_ISFIFO(mode)) return PathKind::kFifo;
  if (S_ISSOCK(mode)) return PathKind::kSocket;
  if (S_ISCHR(mode)) return PathKind::kCharacterDevice;
  if (S_ISBLK(mode)) return PathKind::kBlockDevice;
  return PathKind::kUnknown;
}

// The first directory on the way to `path` that this user may not search.
std::string FirstUnsearchable(const std::string& path) {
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
    if (::stat(part.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) return part;
    slash = path.find('/', slash + 1);
  }
  return {};
}

}  // namespace

PathFacts LookAtPath(const std::string& path) {
  PathFacts facts;
  if (path.empty()) {
    facts.kind = PathKind::kMissing;
    return facts;
  }
  struct stat status;
  if (::stat(path.c_str(), &status) == 0) {
    facts.kind = KindOf(status.st_mode);
    facts.existing = path;
    facts.readable = ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) == 0;
    facts.writable = ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
    facts.owner_known = true;
    facts.owner = static_cast<std::uint32_t>(status.st_uid);
    facts.sticky = S_ISDIR(status.st_mode) && (status.st_mode & S_ISVTX) != 0;
    return facts;
  }
  facts.system_error = errno;
  switch (facts.system_error) {
    case ENOENT: {
      struct stat link;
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
  while (const dirent* entry = ::readdir(listing)) {
    if (EqualIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  }
  ::closedir(listing);
  return matches;
}

std::string WorkingDirectory() {
  std::string buffer(PATH_MAX, '\0');
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return {};
  buffer.resize(buffer.find('\0'));
  return buffer;
}

bool IsAbsolutePath(const std::string& path) { return !path.empty() && path[0] == '/'; }

bool IsPathSeparator(char c) { return c == '/'; }

std::uint32_t EffectiveUser() { return static_cast<std::uint32_t>(::geteuid()); }

bool PrivilegedUser() { return ::geteuid() == 0; }

}  // namespace platform
