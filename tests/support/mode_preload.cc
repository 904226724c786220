// Loaded into the program under test with LD_PRELOAD: the answers of a file
// system that keeps no Unix modes, or of one that refuses a change of mode.
//
// MOLTNRAY_FCHMOD_ERROR: every fchmod fails with this errno (a decimal
// number), after the first MOLTNRAY_FCHMOD_PASSES calls (0 when unset),
// which go through. MOLTNRAY_FCHOWN_ERROR: every fchown fails with this
// errno. MOLTNRAY_FSTATFS_TYPE: fstatfs names this file system type (a
// number in C notation, 0x4d44 for msdos and vfat), whatever the file is on.
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// The errno `variable` names, or 0 when it is not set.
int ErrorIn(const char* variable) {
  const char* value = std::getenv(variable);
  return value == nullptr ? 0 : std::atoi(value);
}

template <typename Status>
int Typed(int result, Status* status) {
  const char* type = std::getenv("MOLTNRAY_FSTATFS_TYPE");
  if (result == 0 && type != nullptr) status->f_type = std::strtol(type, nullptr, 0);
  return result;
}

std::atomic<long> fchmod_calls{0};

}  // namespace

extern "C" {

int fchmod(int fd, mode_t mode) {
  static auto next = Next<int (*)(int, mode_t)>("fchmod");
  int error = ErrorIn("MOLTNRAY_FCHMOD_ERROR");
  const char* passes = std::getenv("MOLTNRAY_FCHMOD_PASSES");
  long call = fchmod_calls++;
  if (error != 0 && call >= (passes == nullptr ? 0 : std::atol(passes))) {
    errno = error;
    return -1;
  }
  return next(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  static auto next = Next<int (*)(int, uid_t, gid_t)>("fchown");
  if (int error = ErrorIn("MOLTNRAY_FCHOWN_ERROR"); error != 0) {
    errno = error;
    return -1;
  }
  return next(fd, owner, group);
}

int fstatfs(int fd, struct statfs* status) {
  static auto next = Next<int (*)(int, struct statfs*)>("fstatfs");
  return Typed(next(fd, status), status);
}

int fstatfs64(int fd, struct statfs64* status) {
  static auto next = Next<int (*)(int, struct statfs64*)>("fstatfs64");
  return Typed(next(fd, status), status);
}

}  // extern "C"
