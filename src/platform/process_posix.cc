#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "platform/process.h"

namespace platform {

std::string EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

namespace {

volatile std::sig_atomic_t break_requested = 0;

extern "C" void OnBreak(int) { break_requested = 1; }

}  // namespace

void InstallSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = OnBreak;
  sigemptyset(&action.sa_mask);
  // Blocking calls resume after the break: it is acted on at the next
  // console line, not in the middle of a read or a write.
  action.sa_flags = SA_RESTART;
  sigaction(SIGINT, &action, nullptr);

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool BreakRequested() { return break_requested != 0; }

int ErrorNumber(int os_error, Operation operation) {
  switch (os_error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
      return 5;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
      return 32;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    case EROFS:
      return 150;
    case EIO:
      return operation == Operation::kRead ? 161 : 160;
    default:
      return 162;
  }
}

int AvailableProcessors() {
#ifdef __linux__
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
#endif
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

Status SetThreadStackSize(std::size_t bytes) {
#ifdef __GLIBC__
  pthread_attr_t attributes;
  int error = ::pthread_attr_init(&attributes);
  if (error == 0) error = ::pthread_attr_setstacksize(&attributes, bytes);
  if (error == 0) error = ::pthread_setattr_default_np(&attributes);
  ::pthread_attr_destroy(&attributes);
  if (error != 0) return SystemFailure(error, Operation::kNone);
#else
  (void)bytes;
#endif
  return Status{};
}

}  // namespace platform
