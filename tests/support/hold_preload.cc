// Loaded into the program under test with LD_PRELOAD. Its first fsync
// (the new bulletin's) first waits in the open of the FIFO named by MOLTNRAY_HOLD_FIFO until the
// test opens that FIFO, so that the test can act while the new bulletin exists but is not in place
// yet (WaitUntilOpeningAFifo tells when). With MOLTNRAY_NO_TMPFILE set, O_TMPFILE is refused as by
// a file system that cannot make unnamed files.
//
// MOLTNRAY_HOLD_WRITE_FIFO: the same wait before the second write of 4096 bytes or more to a file
// (not a standard stream), so that the test can act while a large bulletin is part written.
// MOLTNRAY_NO_LINK: every link is refused, as without /proc or the privilege to link an unnamed
// file. MOLTNRAY_CALL_LOG: each fsync ("fsync PATH" of the descriptor) and rename ("rename OLD
// NEW") is appended to that file, in the order they happen.
//
// With MOLTNRAY_CHANGE_FILE set, the file it names changes at the first read of it, after the run
// has asked its size: MOLTNRAY_CHANGE_APPEND names a file whose bytes are appended to it, or
// MOLTNRAY_CHANGE_SIZE gives its new size. Every read of it waits until the change is made. With
// MOLTNRAY_HOLD_READ_FIFO set as well, that first read then waits until the test has opened that
// FIFO and closed it again, and every other read of the file with it.
//
// MOLTNRAY_DISK_FULL_AFTER: the bytes all writes to files may take together; a write past them
// takes what room is left, the next fails with ENOSPC, as on a full disk.
//
// MOLTNRAY_MOST_READS: the positional reads (pread) the run may make. One more ends it at once
// with exit code 99 and a line that says so, so that a run that would read for ever fails its
// test by name instead of by the test's time limit.
//
// MOLTNRAY_ABORT_AT_FSYNC: every fsync calls abort() instead, as a failed check of the C++
// library's does, while the new bulletin exists but is not in place yet.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <mutex>
#include <string>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool Refused(int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE && std::getenv("MOLTNRAY_NO_TMPFILE") != nullptr;
}

mode_t ModeOf(int flags, va_list arguments) {
  bool has_mode = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return has_mode ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
}

// Waits in the open of the FIFO named by `variable` until the test opens it.
void HoldAt(const char* variable) {
  const char* fifo = std::getenv(variable);
  if (fifo == nullptr) return;
  int hold = ::open(fifo, O_WRONLY | O_CLOEXEC);
  if (hold >= 0) ::close(hold);
}

void Log(const std::string& line) {
  const char* log = std::getenv("MOLTNRAY_CALL_LOG");
  if (log == nullptr) return;
  int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string text = line + "\n";
  [[maybe_unused]] ssize_t written = ::write(fd, text.data(), text.size());
  ::close(fd);
}

std::string PathOf(int fd) {
  char path[4096];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
  return length < 0 ? "?" : std::string(path, static_cast<std::size_t>(length));
}

std::mutex change_mutex;
bool changed = false;

bool IsChangedFile(int fd, const char* path) {
  struct stat of_fd {};
  struct stat of_path {};
  return ::fstat(fd, &of_fd) == 0 && ::stat(path, &of_path) == 0 &&
         of_fd.st_dev == of_path.st_dev && of_fd.st_ino == of_path.st_ino;
}

void Change(const char* path) {
  if (const char* size = std::getenv("MOLTNRAY_CHANGE_SIZE")) {
    if (::truncate(path, std::atoll(size)) != 0) std::abort();
  }
  if (const char* append = std::getenv("MOLTNRAY_CHANGE_APPEND")) {
    int from = ::open(append, O_RDONLY | O_CLOEXEC);
    int to = ::open(path, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (from < 0 || to < 0) std::abort();
    char bytes[4096];
    for (ssize_t got; (got = ::read(from, bytes, sizeof bytes)) > 0;) {
      if (::write(to, bytes, static_cast<std::size_t>(got)) != got) std::abort();
    }
    ::close(from);
    ::close(to);
  }
}

// Before a read of `fd`: the change, once, when it is the file to change.
void ChangeBeforeRead(int fd) {
  const char* path = std::getenv("MOLTNRAY_CHANGE_FILE");
  if (path == nullptr) return;
  std::lock_guard<std::mutex> lock(change_mutex);
  if (changed || !IsChangedFile(fd, path)) return;
  Change(path);
  changed = true;
  if (const char* fifo = std::getenv("MOLTNRAY_HOLD_READ_FIFO")) {
    int hold = ::open(fifo, O_RDONLY | O_CLOEXEC);
    char byte;
    while (hold >= 0 && ::read(hold, &byte, 1) > 0) {
    }
    if (hold >= 0) ::close(hold);
  }
}

std::atomic<long> reads{0};

// Before each positional read: the run ends once it has made more than it may.
void CountRead() {
  static const char* most = std::getenv("MOLTNRAY_MOST_READS");
  if (most == nullptr || ++reads <= std::atol(most)) return;
  static const char kLine[] = "hold_preload: more reads than MOLTNRAY_MOST_READS allows\n";
  [[maybe_unused]] ssize_t written = ::write(2, kLine, sizeof kLine - 1);
  ::_exit(99);
}

}  // namespace

extern "C" {

ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  static auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  CountRead();
  ChangeBeforeRead(fd);
  return next(fd, buffer, count, offset);
}

ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  static auto next = Next<ssize_t (*)(int, void*, size_t, off_t)>("pread64");
  CountRead();
  ChangeBeforeRead(fd);
  return next(fd, buffer, count, offset);
}

ssize_t write(int fd, const void* data, size_t size) {
  static auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  static int large_writes = 0;
  static std::atomic<long long> to_files{0};
  if (fd > 2 && size >= 4096 && ++large_writes == 2) HoldAt("MOLTNRAY_HOLD_WRITE_FIFO");
  if (const char* most = std::getenv("MOLTNRAY_DISK_FULL_AFTER")) {
    struct stat facts {};
    if (::fstat(fd, &facts) == 0 && S_ISREG(facts.st_mode)) {
      const long long room = std::atoll(most) - to_files.load();
      if (room <= 0) {
        errno = ENOSPC;
        return -1;
      }
      if (static_cast<long long>(size) > room) size = static_cast<size_t>(room);
      to_files += static_cast<long long>(size);
    }
  }
  return next(fd, data, size);
}

int linkat(int from_directory, const char* from, int to_directory, const char* to, int flags) {
  static auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  if (std::getenv("MOLTNRAY_NO_LINK") != nullptr) {
    errno = ENOENT;
    return -1;
  }
  return next(from_directory, from, to_directory, to, flags);
}

int renameat(int from_directory, const char* from, int to_directory, const char* to) {
  static auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  int result = next(from_directory, from, to_directory, to);
  if (result == 0) Log(std::string("rename ") + from + " " + to);
  return result;
}

int fsync(int fd) {
  static auto next = Next<int (*)(int)>("fsync");
  Log("fsync " + PathOf(fd));
  // As a failed check of the C++ library's ends the program.
  if (std::getenv("MOLTNRAY_ABORT_AT_FSYNC") != nullptr) std::abort();
  static bool held = false;
  const char* fifo = std::getenv("MOLTNRAY_HOLD_FIFO");
  if (fifo != nullptr && !held) {
    held = true;
    int hold = ::open(fifo, O_WRONLY | O_CLOEXEC);
    if (hold >= 0) ::close(hold);
  }
  return next(fd);
}

int openat(int directory, const char* path, int flags, ...) {
  static auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Refused(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return next(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  static auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
  va_list arguments;
  va_start(arguments, flags);
  mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  if (Refused(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return next(directory, path, flags, mode);
}

}  // extern "C"
