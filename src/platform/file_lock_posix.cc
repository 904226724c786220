#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>

#include "platform/decimal.h"
#include "platform/file_lock.h"
#include "platform/own_files_posix.h"
#include "platform/path_kind_posix.h"
#include "platform/process.h"

namespace platform {

namespace {

// Never waits: a FIFO's open would wait for its other end. No link is
// followed in any part of the name: the lock's name was decided under the
// rule for links, and this is the name it found.
int OpenNoFollow(const std::string& path, int flags) {
  return OpenWithoutLinks(path, flags | O_NOCTTY | O_NONBLOCK, 0666);
}

// Whether /proc/locks shows a flock lock held on the file of `status`
// ("1: FLOCK  ADVISORY  WRITE 4242 fe:00:10954204 0 EOF"; a waiter's line
// has "->" after the number), and `*holder` the process it names (0 when
// none).
bool FlockHeld(const struct stat& status, std::int64_t* holder) {
  *holder = 0;
#ifdef __linux__
  int fd = ::open("/proc/locks", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text;
  char chunk[4096];
  // A machine of many locks has a long list; one this long is not read on.
  while (text.size() < (std::size_t{4} << 20)) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  char id[64];
  std::snprintf(id, sizeof id, "%02x:%02x:%llu", static_cast<unsigned>(major(status.st_dev)),
                static_cast<unsigned>(minor(status.st_dev)),
                static_cast<unsigned long long>(status.st_ino));
  std::string_view all(text);
  while (!all.empty()) {
    std::size_t end = all.find('\n');
    std::string_view line = all.substr(0, end);
    all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
    std::string_view fields[7];
    std::size_t count = 0;
    while (count < 7) {
      std::size_t start = line.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      line = line.substr(start);
      std::size_t stop = line.find(' ');
      fields[count++] = line.substr(0, stop);
      line = stop == std::string_view::npos ? std::string_view() : line.substr(stop);
    }
    // "N:", "FLOCK", "ADVISORY", "WRITE" or "READ", the process, the file.
    if (count < 6 || fields[1] != "FLOCK" || fields[5] != id) continue;
    std::optional<std::int64_t> process = ParseDecimal(fields[4]);
    if (process && *process > 0) *holder = *process;
    return true;
  }
#else
  (void)status;
#endif
  return false;
}

}  // namespace

// Closing the handle releases the lock.
FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) file = std::move(other.file);
  return *this;
}

FileLock::~FileLock() = default;

Status TryLockFile(const std::string& lock_path, FileLock& lock, LockTry* tried) {
  *tried = LockTry{};
  // Looked at before it is opened: the open of a device does what that
  // device does on an open. The kind of the file opened is checked too, as
  // another may have come in between.
  struct stat seen {};
  if (::lstat(lock_path.c_str(), &seen) == 0 && !S_ISLNK(seen.st_mode) && !S_ISREG(seen.st_mode)) {
    tried->kind = PathKindOf(seen.st_mode);
    return Failure(kAccessDenied, Operation::kOpen);
  }
  int fd = OpenNoFollow(lock_path, O_RDWR | O_CREAT);
  // A lock file that another user made and this one may only read locks
  // all the same: a lock asks for no write access.
  if (fd < 0 && errno == EACCES) {
    fd = OpenNoFollow(lock_path, O_RDONLY);
    if (fd < 0) errno = EACCES;
  }
  if (fd < 0) return SystemFailure(errno, Operation::kOpen);
  File file;
  file.handle = fd;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0) return SystemFailure(errno, Operation::kOpen);
  if (!S_ISREG(opened.st_mode)) {
    tried->kind = PathKindOf(opened.st_mode);
    return Failure(kAccessDenied, Operation::kOpen);
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) {
      tried->held = true;
      FlockHeld(opened, &tried->holder);
      return Status{};
    }
    return SystemFailure(errno, Operation::kOpen);
  }
  FileLock taken;
  taken.file = std::move(file);
  lock = std::move(taken);
  return Status{};
}

bool LockHeldNow(const std::string& lock_path, std::int64_t* holder) {
  *holder = 0;
  struct stat seen {};
  if (::lstat(lock_path.c_str(), &seen) != 0 || !S_ISREG(seen.st_mode)) return false;
  return FlockHeld(seen, holder);
}

}  // namespace platform
