#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_lock.h"
#include "platform/process.h"

namespace platform {

namespace {

int OpenNoFollow(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

Status OpenLockFile(const std::string& path, File& file) {
  const std::string lock_path = path + ".lock";
  int fd = OpenNoFollow(lock_path, O_RDWR | O_CREAT);
  // A lock file that another user made and this one may only read locks
  // all the same: a lock asks for no write access.
  if (fd < 0 && errno == EACCES) {
    fd = OpenNoFollow(lock_path, O_RDONLY);
    if (fd < 0) errno = EACCES;
  }
  if (fd < 0) return SystemFailure(errno, Operation::kOpen);
  file.handle = fd;
  return Status{};
}

// Takes the lock with `how` (LOCK_EX, or LOCK_EX | LOCK_NB); the lock is
// `lock`'s only when it is taken.
Status TakeLock(const std::string& path, int how, FileLock& lock, bool* held_by_another) {
  File file;
  if (Status opened = OpenLockFile(path, file); !opened.ok()) return opened;
  while (::flock(file.handle, how) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK && held_by_another != nullptr) {
      *held_by_another = true;
      return Status{};
    }
    return SystemFailure(errno, Operation::kOpen);
  }
  FileLock taken;
  taken.file = std::move(file);
  lock = std::move(taken);
  return Status{};
}

}  // namespace

// Closing the handle releases the lock.
FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) file = std::move(other.file);
  return *this;
}

FileLock::~FileLock() = default;

Status LockBeside(const std::string& path, FileLock& lock) {
  return TakeLock(path, LOCK_EX, lock, nullptr);
}

Status TryLockBeside(const std::string& path, FileLock& lock, bool* held_by_another) {
  *held_by_another = false;
  return TakeLock(path, LOCK_EX | LOCK_NB, lock, held_by_another);
}

}  // namespace platform
