// Loaded into the program under test with LD_PRELOAD. Its first fsync
// (the new bulletin's) first waits in the open of the FIFO named by MOLTNRAY_HOLD_FIFO until the
// test opens that FIFO, so that the test can act while the new bulletin exists but is not in place
// yet (WaitUntilOpeningAFifo tells when). With MOLTNRAY_NO_TMPFILE set, O_TMPFILE is refused as by
// a file system that cannot make unnamed files.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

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

}  // namespace

extern "C" {

int fsync(int fd) {
  static auto next = Next<int (*)(int)>("fsync");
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
