#ifndef MOLTNRAY_PLATFORM_FILE_LOCK_H_
#define MOLTNRAY_PLATFORM_FILE_LOCK_H_

#include <cstdint>
#include <string>

#include "platform/files.h"
#include "platform/path_facts.h"
#include "platform/status.h"

namespace platform {

// An exclusive lock on a lock file of ours ("NAME.lock" beside the file
// runs take turns on). The lock goes with the handle: released when this
// is destroyed or assigned over, and by the system when the process ends
// however it ends. The lock file itself is never removed: a run that
// removed it could leave the next two runs locking two different files of
// one name.
struct FileLock {
  File file;  // none: no lock held

  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock(FileLock&& other) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept;  // releases the lock held first
  ~FileLock();
};

// What one try at a lock found, besides its status.
struct LockTry {
  // What its name leads to: kRegularFile, or the kind of the other file
  // found there (kDirectory, kFifo, kSocket, kCharacterDevice,
  // kBlockDevice, kUnknown), which is refused.
  PathKind kind = PathKind::kRegularFile;
  bool held = false;  // another process (or another handle) holds the lock now
  // When held: the process that holds it, where the system tells (Linux:
  // /proc/locks); 0 when it does not.
  std::int64_t holder = 0;
};

// One try, never waiting, at the exclusive lock of `lock_path`: opened for
// reading and writing, made when missing (permissions 0666 less the umask;
// on POSIX a symbolic link as its last component is refused, not
// followed), or for reading alone where writing is denied (a lock asks for
// no write access). Only a regular file is opened and locked: anything
// else there is refused as access denied (5), with its kind in `tried`.
// Taken: ok, and `lock` holds it. Held by another: ok, `tried->held`, and
// `lock` is left empty. Its bytes are never read or written. A failure is
// at Operation::kOpen: taking the lock is the last step of opening it.
Status TryLockFile(const std::string& lock_path, FileLock& lock, LockTry* tried);

// Whether another process holds the lock of `lock_path` now, as far as the
// system tells it without a try (Linux: /proc/locks), and `*holder` as
// TryLockFile tells it; false where it does not tell. Opens nothing.
bool LockHeldNow(const std::string& lock_path, std::int64_t* holder);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_FILE_LOCK_H_
