#ifndef MOLTNRAY_PLATFORM_FILE_LOCK_H_
#define MOLTNRAY_PLATFORM_FILE_LOCK_H_

#include <string>

#include "platform/files.h"
#include "platform/status.h"

namespace platform {

// An exclusive lock on the file beside a file of ours ("NAME.lock"), which
// runs take in turn before they read and replace that file. The lock goes
// with the handle: released when this is destroyed or assigned over, and by
// the system when the process ends however it ends. The lock file itself is
// never removed: a run that removed it could leave the next two runs
// locking two different files of one name.
struct FileLock {
  File file;  // none: no lock held

  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock(FileLock&& other) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept;  // releases the lock held first
  ~FileLock();
};

// Opens the lock file `lock_path` (the name its decision found, beside the
// file it guards: see own_files.h) for reading and writing, creating it
// when missing (permissions 0666 less the umask; on POSIX no symbolic link
// in any part of it is followed: one there is refused), or for reading
// alone where writing is denied, and waits until this process holds its
// exclusive lock. Its
// bytes are never read or written. A failure to open it or to lock it is at
// Operation::kOpen: taking the lock is the last step of opening it.
Status LockBeside(const std::string& lock_path, FileLock& lock);

// The same without waiting: `*held_by_another` is true, and `lock` is left
// empty, when another process (or another handle) holds the lock now.
Status TryLockBeside(const std::string& lock_path, FileLock& lock, bool* held_by_another);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_FILE_LOCK_H_
