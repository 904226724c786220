#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/replacement_file.h"

namespace platform {

namespace {

std::string DirectoryOf(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A symbolic link to a regular file is followed, so the link stays a link
// and its target gets the new bulletin.
std::string FollowLink(const std::string& path) {
  struct stat link_status;
  if (::lstat(path.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode)) return path;
  struct stat status;
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string resolved(real);
  ::free(real);
  return resolved;
}

int OpenInPlace(ReplacementFile& out) {
  int fd;
  do {
    fd = ::open(out.target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  out.file.handle = fd;
  return 0;
}

void SyncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename has happened; a directory that cannot be synced (some file
  // systems refuse) does not undo it.
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  if (!temp_path.empty()) ::unlink(temp_path.c_str());
}

int BeginReplacement(const std::string& path, ReplacementFile& out, Operation* failed) {
  *failed = Operation::kOpen;
  out.target = FollowLink(path);

  mode_t mode;
  bool replacing = false;
  struct stat status;
  if (::stat(out.target.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) return OpenInPlace(out);
    // A bulletin that this user may not write stays protected, although the
    // rename alone would be allowed to replace it.
    if (::access(out.target.c_str(), W_OK) != 0) return errno;
    mode = status.st_mode & 07777;
    replacing = true;
  } else if (errno == ENOENT) {
    mode = 0666 & ~CurrentUmask();
  } else {
    return errno;
  }

  std::string pattern = DirectoryOf(out.target) + "/.moltnray-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return errno;
  out.file.handle = fd;
  out.temp_path = name.data();

  *failed = Operation::kStatus;
  // The replaced bulletin's owner and group are kept where this user may
  // set them (root may; others keep their own), so the host can still read it.
  if (replacing && ::fchown(fd, status.st_uid, status.st_gid) != 0) {
    [[maybe_unused]] int ignored = ::fchown(fd, static_cast<uid_t>(-1), status.st_gid);
  }
  if (::fchmod(fd, mode) != 0) return errno;
  return 0;
}

int CommitReplacement(ReplacementFile& out, Operation* failed) {
  if (out.temp_path.empty()) {
    *failed = Operation::kClose;
    return CloseFile(out.file);
  }
  *failed = Operation::kFlush;
  if (::fsync(out.file.handle) != 0) return errno;
  *failed = Operation::kClose;
  if (int error = CloseFile(out.file)) return error;
  *failed = Operation::kRename;
  if (::rename(out.temp_path.c_str(), out.target.c_str()) != 0) return errno;
  out.temp_path.clear();
  SyncDirectory(DirectoryOf(out.target));
  return 0;
}

}  // namespace platform
