/*
 * Takes a lock file by polling until a deadline, and puts a failed wait into words. WaitForLock
 * leaves the final try's status and findings in a LockWait, and LockWaitWords builds its text from
 * that alone, so earlier tries leave no trace.
 */
#include "driver/plan/lock_wait.h"

#include <algorithm>
#include <cstdint>

#include "driver/words/console_lines.h"
#include "driver/words/stop_words.h"
#include "platform/clock.h"
#include "platform/process.h"

namespace driver {

bool IsRefusedLockKind(platform::PathKind kind) {
  switch (kind) {
    case platform::PathKind::kDirectory:
    case platform::PathKind::kFifo:
    case platform::PathKind::kSocket:
    case platform::PathKind::kCharacterDevice:
    case platform::PathKind::kBlockDevice:
      return true;
    default:
      return false;
  }
}

std::string LockWaitWords(const LockWait& wait) {
  std::string words = CauseWords(wait.status.error_number);
  switch (wait.last.kind) {
    case platform::PathKind::kRegularFile:
      break;
    case platform::PathKind::kDirectory:
      return words + ", it is a directory, not a regular file";
    case platform::PathKind::kFifo:
      return words + ", it is a FIFO, not a regular file";
    case platform::PathKind::kSocket:
      return words + ", it is a socket, not a regular file";
    case platform::PathKind::kCharacterDevice:
      return words + ", it is a character device, not a regular file";
    case platform::PathKind::kBlockDevice:
      return words + ", it is a block device, not a regular file";
    default:
      return words + ", not a regular file";
  }
  // Only a regular file gets here. An error other than a wait that ran out keeps its bare cause.
  if (wait.status.error_number != platform::kSharingViolation || !wait.last.held) return words;
  if (wait.last.holder > 0) words += " (process " + std::to_string(wait.last.holder) + ")";
  return words + "; waited " + std::to_string(wait.seconds) + " s (--lock-wait)";
}

LockWait WaitForLock(platform::FileSystem& fs, const std::string& lock_path, int seconds,
                     platform::FileLock& lock) {
  LockWait wait;
  wait.seconds = seconds;
  // Widened before multiplying: 3,000,000 seconds make 3,000,000,000 ms, more than a 32-bit int
  // holds.
  const std::int64_t until = platform::SteadyMilliseconds() + std::int64_t{seconds} * 1000;
  for (;;) {
    wait.status = fs.TryLockFile(lock_path, lock, &wait.last);
    // Only a held lock is tried again; an error ends the wait at once.
    if (!wait.status.ok() || !wait.last.held) return wait;
    const std::int64_t left = until - platform::SteadyMilliseconds();
    if (left <= 0) {
      // The try's own status is ok even though another holds the lock, so it is replaced to keep
      // ok meaning taken.
      wait.status = platform::Failure(platform::kSharingViolation, platform::Operation::kOpen);
      return wait;
    }
    // With 30 ms left it sleeps 30, not 100, so a last try falls at about the deadline.
    platform::SleepMilliseconds(
        static_cast<int>(std::min<std::int64_t>(left, kLockPollMilliseconds)));
    // Before the next try: a break during the wait is acted on before the
    // run could take the lock and go on to write.
    StopOnBreak();
  }
}

}  // namespace driver
