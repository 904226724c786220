#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_lock.h"
#include "platform/own_files_posix.h"
#include "platform/process.h"

namespace platform {

namespace {

int OpenNoFollow(const std::string& path, int flags) {
  return OpenWithoutLinks(path, flags | O_NOCTTY, 0666);
}

Status OpenLockFile(const std::string& lock_path, File& file) {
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
Status TakeLock(const std::string& lock_path, int how, FileLock& lock, bool* held_by_another) {
  File file;
  if (Status opened = OpenLockFile(lock_path, file); !opened.ok()) return opened;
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

Status LockBeside(const std::string& lock_path, FileLock& lock) {
  return TakeLock(lock_path, LOCK_EX, lock, nullptr);
}

Status TryLockBeside(const std::string& lock_path, FileLock& lock, bool* held_by_another) {
  *held_by_another = false;
  return TakeLock(lock_path, LOCK_EX | LOCK_NB, lock, held_by_another);
}

}  // namespace platform
