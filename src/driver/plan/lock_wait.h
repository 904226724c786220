#ifndef MOLTNRAY_DRIVER_PLAN_LOCK_WAIT_H_
#define MOLTNRAY_DRIVER_PLAN_LOCK_WAIT_H_

#include <string>

#include "platform/file_lock.h"
#include "platform/file_system.h"
#include "platform/status.h"

namespace driver {

// How often a held lock is tried again.
inline constexpr int kLockPollMilliseconds = 100;

// How a run's wait for its turn on a lock file ended.
struct LockWait {
  // Ok: the lock is taken. A sharing violation (32) at Operation::kOpen:
  // another process held it through the whole wait. Else why the lock
  // file could not be opened or locked (`last.kind`: what was there).
  platform::Status status;
  platform::LockTry last;  // the last try: who held it, where told
  int seconds = 0;         // the most it was waited for
};

// Whether TryLockFile refuses what a lock's name leads to, as --check
// tells it before any run: a file that exists and is no regular file.
bool IsRefusedLockKind(platform::PathKind kind);

// The words of a wait that did not end with the lock: its cause, with
// what was at the lock's name or who held it.
std::string LockWaitWords(const LockWait& wait);

// The lock of `lock_path`, tried at once and then every
// kLockPollMilliseconds while another holds it, until `seconds` have
// passed since the first try (0: the first try alone). A break (Ctrl-C)
// meanwhile ends the run at once, as after a console line: "^C", 255.
LockWait WaitForLock(platform::FileSystem& fs, const std::string& lock_path, int seconds,
                     platform::FileLock& lock);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_LOCK_WAIT_H_
