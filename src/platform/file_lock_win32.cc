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

}  // namespace

FileLock& FileLock::operator=(FileLock&& other) noexcept {
  if (this != &other) {
    Release(*this);
    file = std::move(other.file);
  }
  return *this;
}

FileLock::~FileLock() { Release(*this); }

// Windows does not tell who holds a lock: `holder` stays 0.
Status TryLockFile(const std::string& lock_path, FileLock& lock, LockTry* tried) {
  *tried = LockTry{};
  const DWORD attributes = ::GetFileAttributesA(lock_path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    tried->kind = PathKind::kDirectory;
    return Failure(kAccessDenied, Operation::kOpen);
  }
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
  // A name of a device ("NUL.lock", "COM1.lock") opens the device.
  const DWORD type = ::GetFileType(file.handle);
  if (type != FILE_TYPE_DISK) {
    tried->kind = type == FILE_TYPE_PIPE ? PathKind::kFifo : PathKind::kCharacterDevice;
    return Failure(kAccessDenied, Operation::kOpen);
  }
  OVERLAPPED first_byte{};
  if (!::LockFileEx(file.handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                    &first_byte)) {
    DWORD error = ::GetLastError();
    if (error == ERROR_LOCK_VIOLATION) {
      tried->held = true;
      return Status{};
    }
    return SystemFailure(static_cast<int>(error), Operation::kOpen);
  }
  FileLock taken;
  taken.file = std::move(file);
  lock = std::move(taken);
  return Status{};
}

// Windows tells it only to a try, which would take the lock.
bool LockHeldNow(const std::string&, std::int64_t* holder) {
  *holder = 0;
  return false;
}

}  // namespace platform
