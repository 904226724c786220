/*
 * Opens, lists and removes files by walking a path one component at a time, each opened relative
 * to the directory before it, so that a symbolic link in any part is refused instead of followed.
 * OpenWithoutLinks does the walk and returns a bare descriptor, or -1 with the reason in errno;
 * the public calls turn that into a File or a Status. Descriptors held only for the walk close
 * themselves through Descriptor.
 */
#include "platform/own_files_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_identity_posix.h"
#include "platform/own_files.h"
#include "platform/process.h"

namespace platform {

namespace {

// A descriptor closed at the end of its scope.
struct Descriptor {
  int fd = -1;
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Whether `part` in `at` is a symbolic link: what a refused open met.
bool IsLink(int at, const char* part) {
  struct stat status;
  return ::fstatat(at, part, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode);
}

int OpenIn(int at, const char* part, int flags, mode_t mode) {
  int fd;
  do {
    // O_NOFOLLOW guards only the last component of a name, so part must be a single component.
    fd = ::openat(at, part, flags | O_CLOEXEC | O_NOFOLLOW, mode);
  } while (fd < 0 && errno == EINTR);
  // A link shows up as ELOOP, or as ENOTDIR when a directory was asked for. Both become EACCES,
  // the refusal own_files.h promises, while a plain file standing where a directory should be
  // keeps ENOTDIR.
  if (fd < 0 && (errno == ELOOP || errno == ENOTDIR) && IsLink(at, part)) errno = EACCES;
  return fd;
}

}  // namespace

// For /var/log/x it opens /, then var, then log, and last x with the caller's flags. A relative
// path starts at the working directory.
int OpenWithoutLinks(const std::string& path, int flags, mode_t mode) {
  Descriptor directory;
  int at = AT_FDCWD;
  std::size_t start = 0;
  if (!path.empty() && path[0] == '/') {
    // O_PATH needs no right to read the directory, only to pass through it.
    directory.fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory.fd < 0) return -1;
    at = directory.fd;
    start = 1;
  }
  for (;;) {
    const std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) break;
    const std::string part = path.substr(start, slash - start);
    start = slash + 1;
    // Doubled slashes and "." lead nowhere new: a//./b opens a, then b.
    if (part.empty() || part == ".") continue;
    int next = OpenIn(at, part.c_str(), O_PATH | O_DIRECTORY, 0);
    if (next < 0) return -1;
    // Closed only now, since the next part was opened relative to it.
    if (directory.fd >= 0) ::close(directory.fd);
    directory.fd = at = next;
  }
  const std::string last = path.substr(start);
  // A path that ends in a slash names the directory just reached, opened as ".".
  return OpenIn(at, last.empty() ? "." : last.c_str(), flags, mode);
}

namespace {

// A missing file: 2 when its directory is there (reached without a link),
// else 3, as DOS tells them.
Status MissingFailure(const std::string& path, Operation operation) {
  int directory = OpenWithoutLinks(DirectoryOf(path), O_PATH | O_DIRECTORY, 0);
  if (directory < 0) return Failure(kPathNotFound, operation);
  ::close(directory);
  return Failure(kFileNotFound, operation);
}

}  // namespace

Status OpenForReadingWithoutLinks(const std::string& path, File& file, FileId* id) {
  // Non-blocking, as OpenForReading: a FIFO or a device opens at once.
  int fd = OpenWithoutLinks(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, 0);
  if (fd < 0) {
    if (errno == ENOENT) return MissingFailure(path, Operation::kOpen);
    return SystemFailure(errno, Operation::kOpen);
  }
  return KeepOpenedForReading(fd, file, id);
}

Status OpenForAppendingWithoutLinks(const std::string& path, File& file) {
  int fd = OpenWithoutLinks(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) {
    // O_CREAT makes a missing file, so what is missing here is a directory on the way.
    if (errno == ENOENT) return Failure(kPathNotFound, Operation::kOpen);
    return SystemFailure(errno, Operation::kOpen);
  }
  KeepOpenedForAppending(fd, file);
  return Status{};
}

Status ListDirectory(const std::string& directory, std::vector<std::string>* names) {
  // O_PATH would not do here: the entries have to be read through this descriptor.
  int fd = OpenWithoutLinks(directory, O_RDONLY | O_DIRECTORY, 0);
  if (fd < 0) return SystemFailure(errno, Operation::kOpen);
  DIR* listing = ::fdopendir(fd);
  if (listing == nullptr) {
    // Kept before close can change errno. The descriptor is still ours when fdopendir fails; once
    // it succeeds, closedir closes it.
    int error = errno;
    ::close(fd);
    return SystemFailure(error, Operation::kOpen);
  }
  // Cleared only once the directory is open, so a failure leaves the caller's list as it was.
  names->clear();
  while (const dirent* entry = ::readdir(listing)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names->push_back(name);
  }
  ::closedir(listing);
  return Status{};
}

Status RemoveIfSame(const std::string& path, const FileId& id) {
  const std::string::size_type slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  Descriptor directory;
  // Held open across the check and the removal, so both act in the same directory even if its path
  // is changed meanwhile.
  directory.fd = OpenWithoutLinks(DirectoryOf(path), O_PATH | O_DIRECTORY, 0);
  if (directory.fd < 0) return SystemFailure(errno, Operation::kOpen);
  struct stat status;
  // Looks at the link itself, so a link leading to the wanted file has another identity and is
  // refused below.
  if (::fstatat(directory.fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    return SystemFailure(errno, Operation::kOpen);
  }
  if (FileIdOf(status) != id) return Failure(kAccessDenied, Operation::kOpen);
  // With flags 0 unlinkat does not remove a directory.
  if (::unlinkat(directory.fd, name.c_str(), 0) != 0) return SystemFailure(errno, Operation::kOpen);
  return Status{};
}

}  // namespace platform
