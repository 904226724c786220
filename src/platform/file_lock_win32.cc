#include <windows.h>

#include "platform/file_lock.h"
#include "platform/process.h"

namespace platform {

namespace {

// Windows frees a closed handle's locks in its own time, which could keep
// the next run waiting: the lock is released before the handle is closed.
void Release(FileLock& lock) {
  if (lock.file.handle == kNoHandle) return;
  OVERLAPPED first_byte{};
  ::UnlockFileEx(lock.file.handle, 0, 1, 0, &first_byte);
  lock.file = File{};
}

Status LastFailure() { return SystemFailure(static_cast<int>(::GetLastError()), Operation::kOpen); }

// Takes the lock on the file's first byte with `flags`; the lock is
// `lock`'s only when it is taken.
Status TakeLock(const std::string& lock_path, DWORD flags, FileLock& lock, bool* held_by_another) {
  // Every other run opens it too, and none of them keeps it from being
  // renamed or removed by hand.
  constexpr DWORD kShared = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE opened = ::CreateFileA(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, kShared, nullptr,
                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A lock file that another user made and this one may only read locks
  // all the same: a lock asks for no write access.
  if (opened == INVALID_HANDLE_VALUE && ::GetLastError() == ERROR_ACCESS_DENIED) {
    opened = ::CreateFileA(lock_path.c_str(), GENERIC_READ, kShared, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (opened == INVALID_HANDLE_VALUE) ::SetLastError(ERROR_ACCESS_DENIED);
  }
  if (opened == INVALID_HANDLE_VALUE) return LastFailure();
  File file;
  file.handle = opened;
  OVERLAPPED first_byte{};
  if (!::LockFileEx(file.handle, flags, 0, 1, 0, &first_byte)) {
    DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION && held_by_another != nullptr) {
      *held_by_another = true;
      return Status{};
    }
    return SystemFailure(static_cast<int>(error), Operation::kOpen);
  }
  FileLock taken;
  taken.file = std::move(file);
  lock = std::move(taken);
  return Status{};
}

}  // namespace

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release(*this);
    file = std::move(other.file);
  }
  return *this;
}

FileLock::~FileLock() { Release(*this); }

Status LockBeside(const std::string& lock_path, FileLock& lock) {
  return TakeLock(lock_path, LOCKFILE_EXCLUSIVE_LOCK, lock, nullptr);
}

Status TryLockBeside(const std::string& lock_path, FileLock& lock, bool* held_by_another) {
  *held_by_another = false;
  return TakeLock(lock_path, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, lock,
                  held_by_another);
}

}  // namespace platform
