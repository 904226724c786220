#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/file_lock.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

struct Pipe {
  int ends[2] = {-1, -1};
  Pipe() { EXPECT_EQ(::pipe(ends), 0); }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (ends[0] >= 0) ::close(ends[0]);
    ends[0] = -1;
  }
  void CloseWrite() {
    if (ends[1] >= 0) ::close(ends[1]);
    ends[1] = -1;
  }
};

// What the parent sees of a lock another process holds: the held lock
// while it lives, a free one once it has ended; the lock file is made
// empty and stays so.
TEST(FileLock, AnotherProcessHoldsItUntilItEnds) {
  TempDir dir;
  const std::string history = dir / "MOLTNRAY.HST";
  Pipe locked;  // the child writes a byte once it holds the lock
  Pipe done;    // the parent closes it to let the child go
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    locked.CloseRead();
    done.CloseWrite();
    FileLock lock;
    if (!LockBeside(history + ".lock", lock).ok()) ::_exit(1);
    char byte = 'L';
    if (::write(locked.ends[1], &byte, 1) != 1) ::_exit(2);
    while (::read(done.ends[0], &byte, 1) < 0 && errno == EINTR) {
    }
    ::_exit(0);
  }
  locked.CloseWrite();
  done.CloseRead();
  char byte = 0;
  ssize_t got;
  while ((got = ::read(locked.ends[0], &byte, 1)) < 0 && errno == EINTR) {
  }
  ASSERT_EQ(got, 1) << "the child did not take the lock";

  FileLock lock;
  bool held = false;
  ASSERT_TRUE(TryLockBeside(history + ".lock", lock, &held).ok());
  EXPECT_TRUE(held);
  EXPECT_EQ(lock.file.handle, kNoHandle);

  done.CloseWrite();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  ASSERT_TRUE(TryLockBeside(history + ".lock", lock, &held).ok());
  EXPECT_FALSE(held);
  EXPECT_NE(lock.file.handle, kNoHandle);
  EXPECT_EQ(ReadFile(history + ".lock"), "");
  EXPECT_FALSE(FileExists(history)) << "only the lock file is made";
}

// Locks of one process through two handles exclude each other too, and a
// lock goes with its holder: destroyed or assigned over, it is free again.
TEST(FileLock, IsReleasedWithItsHolder) {
  TempDir dir;
  const std::string history = dir / "MOLTNRAY.HST";
  FileLock first;
  ASSERT_TRUE(LockBeside(history + ".lock", first).ok());
  bool held = false;
  {
    FileLock second;
    ASSERT_TRUE(TryLockBeside(history + ".lock", second, &held).ok());
    EXPECT_TRUE(held);
  }
  first = FileLock{};
  FileLock again;
  ASSERT_TRUE(TryLockBeside(history + ".lock", again, &held).ok());
  EXPECT_FALSE(held);
  {
    FileLock moved = std::move(again);
    FileLock other;
    ASSERT_TRUE(TryLockBeside(history + ".lock", other, &held).ok());
    EXPECT_TRUE(held) << "the lock moves with its handle";
  }
  ASSERT_TRUE(LockBeside(history + ".lock", again).ok());
  EXPECT_EQ(ReadFile(history + ".lock"), "");
}

TEST(FileLock, MakesItsFileWithTheUmasksPermissions) {
  TempDir dir;
  mode_t before = ::umask(027);
  FileLock lock;
  Status status = LockBeside(dir / "MOLTNRAY.HST.lock", lock);
  ::umask(before);
  ASSERT_TRUE(status.ok());
  struct stat made;
  ASSERT_EQ(::stat((dir / "MOLTNRAY.HST.lock").c_str(), &made), 0);
  EXPECT_TRUE(S_ISREG(made.st_mode));
  EXPECT_EQ(made.st_mode & 07777, 0640u);
}

// In a child process, as user 65534 where this is root: whether it takes
// the free lock (0), finds it held (1), or the error number of its failure.
int TryLockAsAnotherUser(const std::string& path) {
  pid_t child = ::fork();
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(255);
    FileLock lock;
    bool held = false;
    Status status = TryLockBeside(path, lock, &held);
    if (!status.ok()) ::_exit(status.error_number);
    ::_exit(held ? 1 : 0);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The lock file another user made (a sysop's run by hand, say) that this
// one may only read locks all the same; one it may not even read is
// denied. Neither is changed.
TEST(FileLock, AnotherUsersLockFileThatItMayReadLocks) {
  const struct {
    mode_t mode;
    int result;
  } cases[] = {{0444, 0}, {0000, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TempDir dir;
    WriteFile(dir / "MOLTNRAY.HST.lock", "");
    ASSERT_EQ(::chmod((dir / "MOLTNRAY.HST.lock").c_str(), c.mode), 0);
    EXPECT_EQ(TryLockAsAnotherUser(dir / "MOLTNRAY.HST.lock"), c.result);
    struct stat after;
    ASSERT_EQ(::stat((dir / "MOLTNRAY.HST.lock").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_size, 0);
  }
}

// A link at its name, or at a directory on the way, is refused rather
// than followed (5, as a link another user planted): the file it points to
// is neither made nor locked.
TEST(FileLock, FailuresToOpenItAreItsOpens) {
  TempDir dir;
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "LINKED.HST.lock").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / "DIR.HST.lock").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0777), 0);
  ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "via").c_str()), 0);
  const struct {
    std::string path;
    int error_number;
  } cases[] = {
      {dir / "LINKED.HST.lock", 5},
      {dir / "via/MOLTNRAY.HST.lock", 5},
      {dir / "DIR.HST.lock", 5},
      {dir / "missing/MOLTNRAY.HST.lock", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    for (bool wait : {true, false}) {
      FileLock lock;
      bool held = true;
      Status status = wait ? LockBeside(c.path, lock) : TryLockBeside(c.path, lock, &held);
      EXPECT_EQ(status.error_number, c.error_number);
      EXPECT_EQ(status.operation, Operation::kOpen);
      EXPECT_EQ(lock.file.handle, kNoHandle);
      if (!wait) {
        EXPECT_FALSE(held);
      }
    }
  }
  EXPECT_FALSE(FileExists(dir / "elsewhere"));
  EXPECT_FALSE(FileExists(dir / "sub/MOLTNRAY.HST.lock"));
}

}  // namespace
}  // namespace platform
