#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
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

// One try, whose lock is left empty unless it is taken.
Status Try(const std::string& lock_path, FileLock& lock, LockTry* tried) {
  Status status = TryLockFile(lock_path, lock, tried);
  if (!status.ok() || tried->held) {
    EXPECT_EQ(lock.file.handle, kNoHandle);
  }
  return status;
}

// `body`'s exit code in a child process, as user 65534 where `as_nobody`
// and this is root; -1 when it died. A child that does not end within ten
// seconds (a try that waits) is a failure, and is killed.
int InChild(bool as_nobody, const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    if (as_nobody && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
      ::_exit(255);
    }
    ::_exit(body());
  }
  int status = 0;
  for (int i = 0; i < 10000; ++i) {
    pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::usleep(1000);
  }
  ADD_FAILURE() << "the try did not end";
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return -1;
}

// What the parent sees of a lock another process holds: the held lock and
// its holder while it lives, a free one once it has ended; the lock file
// is made empty and stays so.
TEST(FileLock, AnotherProcessHoldsItUntilItEnds) {
  TempDir dir;
  const std::string lock_path = dir / "MOLTNRAY.HST.lock";
  Pipe locked;  // the child writes a byte once it holds the lock
  Pipe done;    // the parent closes it to let the child go
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    locked.CloseRead();
    done.CloseWrite();
    FileLock lock;
    LockTry tried;
    if (!TryLockFile(lock_path, lock, &tried).ok() || tried.held) ::_exit(1);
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
  LockTry tried;
  ASSERT_TRUE(Try(lock_path, lock, &tried).ok());
  EXPECT_TRUE(tried.held);
  EXPECT_EQ(tried.kind, PathKind::kRegularFile);
  std::int64_t holder = 0;
#ifdef __linux__
  EXPECT_EQ(tried.holder, child) << "as /proc/locks tells";
  EXPECT_TRUE(LockHeldNow(lock_path, &holder)) << "told without a try";
  EXPECT_EQ(holder, child);
#endif

  done.CloseWrite();
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  EXPECT_FALSE(LockHeldNow(lock_path, &holder));
  EXPECT_EQ(holder, 0);
  ASSERT_TRUE(Try(lock_path, lock, &tried).ok());
  EXPECT_FALSE(tried.held);
  EXPECT_EQ(tried.holder, 0);
  EXPECT_NE(lock.file.handle, kNoHandle);
  EXPECT_EQ(ReadFile(lock_path), "");
  EXPECT_EQ(ListDirectory(dir.path), (std::vector<std::string>{"MOLTNRAY.HST.lock"}));
}

// Locks of one process through two handles exclude each other too, and a
// lock goes with its holder: destroyed or assigned over, it is free again.
TEST(FileLock, IsReleasedWithItsHolder) {
  TempDir dir;
  const std::string lock_path = dir / "MOLTNRAY.HST.lock";
  FileLock first;
  LockTry tried;
  ASSERT_TRUE(Try(lock_path, first, &tried).ok());
  ASSERT_FALSE(tried.held);
  {
    FileLock second;
    ASSERT_TRUE(Try(lock_path, second, &tried).ok());
    EXPECT_TRUE(tried.held);
#ifdef __linux__
    EXPECT_EQ(tried.holder, ::getpid());
#endif
  }
  first = FileLock{};
  FileLock again;
  ASSERT_TRUE(Try(lock_path, again, &tried).ok());
  EXPECT_FALSE(tried.held);
  {
    FileLock moved = std::move(again);
    FileLock other;
    ASSERT_TRUE(Try(lock_path, other, &tried).ok());
    EXPECT_TRUE(tried.held) << "the lock moves with its handle";
  }
  ASSERT_TRUE(Try(lock_path, again, &tried).ok());
  EXPECT_FALSE(tried.held);
  EXPECT_EQ(ReadFile(lock_path), "");
}

TEST(FileLock, MakesItsFileWithTheUmasksPermissions) {
  TempDir dir;
  mode_t before = ::umask(027);
  FileLock lock;
  LockTry tried;
  Status status = TryLockFile(dir / "MOLTNRAY.HST.lock", lock, &tried);
  ::umask(before);
  ASSERT_TRUE(status.ok());
  struct stat made;
  ASSERT_EQ(::stat((dir / "MOLTNRAY.HST.lock").c_str(), &made), 0);
  EXPECT_TRUE(S_ISREG(made.st_mode));
  EXPECT_EQ(made.st_mode & 07777, 0640u);
}

// As user 65534 where this is root: whether it takes the free lock (0),
// finds it held (1), or the error number of its failure.
int TryLockAsAnotherUser(const std::string& lock_path) {
  return InChild(true, [&] {
    FileLock lock;
    LockTry tried;
    Status status = TryLockFile(lock_path, lock, &tried);
    if (!status.ok()) return status.error_number;
    return tried.held ? 1 : 0;
  });
}

// The lock file another user made (a sysop's run by hand, say) that this
// one may only read locks all the same, and is held as much as this user's
// own: a lock asks for no write access. One it may not even read is
// denied. None of them is changed.
TEST(FileLock, AnotherUsersLockFileThatItMayReadLocks) {
  const struct {
    mode_t mode;
    bool held_here;
    int result;
  } cases[] = {{0444, false, 0}, {0644, false, 0}, {0644, true, 1}, {0000, false, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.mode << (c.held_here ? " held" : ""));
    TempDir dir;
    const std::string lock_path = dir / "MOLTNRAY.HST.lock";
    WriteFile(lock_path, "");
    ASSERT_EQ(::chmod(lock_path.c_str(), c.mode), 0);
    FileLock here;
    if (c.held_here) {
      LockTry tried;
      ASSERT_TRUE(TryLockFile(lock_path, here, &tried).ok());
      ASSERT_FALSE(tried.held);
    }
    EXPECT_EQ(TryLockAsAnotherUser(lock_path), c.result);
    struct stat after;
    ASSERT_EQ(::stat(lock_path.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_EQ(after.st_size, 0);
  }
}

// No other kind of file at the lock's name is opened or locked, and none
// makes the try wait: a FIFO (one this user may not write too, whose open
// for reading would wait for a writer), a directory, a socket, a device.
// A link at its name is refused rather than followed: the file it points
// to is neither made nor locked. A missing directory is path not found.
TEST(FileLock, OnlyARegularFileIsOpened) {
  TempDir dir;
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "LINKED.HST.lock").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / "DIR.HST.lock").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0777), 0);
  ASSERT_EQ(::symlink((dir / "sub").c_str(), (dir / "via").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "FIFO.HST.lock").c_str(), 0666), 0);
  ASSERT_EQ(::mkfifo((dir / "ROOTFIFO.HST.lock").c_str(), 0644), 0);
  ASSERT_EQ(::chmod((dir / "FIFO.HST.lock").c_str(), 0666), 0);
  int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = dir / "SOCK.HST.lock";
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socket_path.c_str());
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(listening, 1), 0);
  const bool devices = ::geteuid() == 0 &&
                       ::mknod((dir / "DEV.HST.lock").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  const struct {
    std::string name;
    int error_number;
    PathKind kind;
  } cases[] = {
      // A link is refused as one another user planted, at the name or on
      // the way.
      {"LINKED.HST.lock", 5, PathKind::kRegularFile},
      {"via/MOLTNRAY.HST.lock", 5, PathKind::kRegularFile},
      {"DIR.HST.lock", 5, PathKind::kDirectory},
      {"FIFO.HST.lock", 5, PathKind::kFifo},
      {"ROOTFIFO.HST.lock", 5, PathKind::kFifo},
      {"SOCK.HST.lock", 5, PathKind::kSocket},
      {"DEV.HST.lock", 5, PathKind::kCharacterDevice},
      {"missing/MOLTNRAY.HST.lock", 3, PathKind::kRegularFile},
  };
  for (bool as_nobody : {false, true}) {
    for (const auto& c : cases) {
      if (c.name == "DEV.HST.lock" && !devices) continue;
      SCOPED_TRACE(c.name + (as_nobody ? " as user 65534" : ""));
      const int result = InChild(as_nobody, [&] {
        FileLock lock;
        LockTry tried;
        tried.held = true;
        Status status = TryLockFile(dir / c.name, lock, &tried);
        if (status.error_number != c.error_number) return 10;
        if (status.operation != Operation::kOpen) return 11;
        if (tried.kind != c.kind) return 12;
        if (tried.held) return 13;
        if (lock.file.handle != kNoHandle) return 14;
        return 0;
      });
      EXPECT_EQ(result, 0) << "10: its error number, 11: its operation, 12: the kind, 13: held, "
                              "14: locked";
    }
  }
  ::close(listening);
  EXPECT_FALSE(FileExists(dir / "elsewhere"));
  EXPECT_EQ(ListDirectory(dir / "DIR.HST.lock"), std::vector<std::string>{});
}

}  // namespace
}  // namespace platform
