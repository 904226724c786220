#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>
// After a C library header, which tells __GLIBC__.
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/decimal.h"
#include "platform/process.h"
#include "platform/temporary_file.h"

namespace platform {

const ShellKind kShell = ShellKind::kPosix;

std::string EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value == nullptr ? std::string() : std::string(value);
}

namespace {

volatile std::sig_atomic_t break_requested = 0;

extern "C" void OnBreak(int) { break_requested = 1; }

sigset_t ending_signals;
int hold_depth = 0;
sigset_t mask_before_hold;

extern "C" void OnEndingSignal(int number) {
  int saved_errno = errno;
  RemoveTemporaryFiles();
  // Then the death the signal stands for, so the caller sees that signal.
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  ::sigaction(number, &default_action, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, number);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(number);
  errno = saved_errno;
  ::_exit(128 + number);
}

// Signals whose default action ends the process, but the break, SIGPIPE
// and SIGXFSZ (handled on their own) and SIGKILL and SIGSTOP (which cannot
// be caught). Into a fixed array: nothing is allocated before the run has
// its memory reserve.
struct SignalList {
  int numbers[NSIG];
  int count = 0;
  void Add(int number) {
    if (count < NSIG) numbers[count++] = number;
  }
};

SignalList EndingSignals() {
  SignalList list;
  for (int number : {SIGHUP, SIGQUIT, SIGTRAP, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGXCPU,
                     SIGVTALRM, SIGPROF, SIGSYS}) {
    list.Add(number);
  }
#ifdef SIGSTKFLT
  list.Add(SIGSTKFLT);
#endif
#ifdef SIGPWR
  list.Add(SIGPWR);
#endif
#ifdef SIGPOLL
  list.Add(SIGPOLL);
#endif
#ifndef MOLTNRAY_SANITIZED
  // The sanitizers report these faults themselves.
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) list.Add(fault);
#endif
#ifdef SIGRTMIN
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) list.Add(number);
#endif
  return list;
}

// What an abort() of the program's own ends with: set before the handler.
struct OwnAbortEnding {
  int exit_code = 0;
  char line[64] = {};
  std::size_t length = 0;
  int descriptor = -1;  // none
};
OwnAbortEnding own_abort;
bool own_abort_handled = false;
bool abort_ignored_before = false;

extern "C" void OnAbort(int number, siginfo_t* info, void*) {
  // Raised by this process itself (abort() raises it in its own thread).
  const bool own = info != nullptr && info->si_pid == ::getpid() &&
                   (info->si_code == SI_TKILL || info->si_code == SI_USER);
  if (!own) {
    if (abort_ignored_before) return;
    OnEndingSignal(number);
  }
  RemoveTemporaryFiles();
  std::size_t written = 0;
  while (own_abort.descriptor >= 0 && written < own_abort.length) {
    ssize_t step =
        ::write(own_abort.descriptor, own_abort.line + written, own_abort.length - written);
    if (step < 0 && errno == EINTR) continue;
    if (step <= 0) break;
    written += static_cast<std::size_t>(step);
  }
  ::_exit(own_abort.exit_code);
}

}  // namespace

void EndOwnAbortsWith(int exit_code, std::string_view line, std::optional<StandardStream> stream) {
  // Held while it changes: the handler reads it whole.
  sigset_t only;
  sigset_t before;
  sigemptyset(&only);
  sigaddset(&only, SIGABRT);
  ::pthread_sigmask(SIG_BLOCK, &only, &before);
  own_abort.exit_code = exit_code;
  own_abort.length = line.size() < sizeof own_abort.line ? line.size() : sizeof own_abort.line;
  std::memcpy(own_abort.line, line.data(), own_abort.length);
  own_abort.descriptor = !stream                              ? -1
                         : *stream == StandardStream::kOutput ? STDOUT_FILENO
                                                              : STDERR_FILENO;
  if (!own_abort_handled) {
    own_abort_handled = true;
    struct sigaction action {};
    action.sa_sigaction = OnAbort;
    action.sa_flags = SA_SIGINFO;
    action.sa_mask = ending_signals;
    struct sigaction earlier {};
    if (::sigaction(SIGABRT, &action, &earlier) == 0) {
      abort_ignored_before = earlier.sa_handler == SIG_IGN;
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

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

  // Every one of them is held, those started ignored too: holding one that
  // stays ignored changes nothing.
  SignalList all = EndingSignals();
  sigemptyset(&ending_signals);
  for (int i = 0; i < all.count; ++i) sigaddset(&ending_signals, all.numbers[i]);
}

void HandleEndingSignals() {
  static bool handled = false;
  if (handled) return;
  handled = true;
  // One at a time: the first one ends the process. (Blocking one that
  // stays ignored while the handler runs changes nothing.)
  SignalList all = EndingSignals();
  struct sigaction ending {};
  ending.sa_handler = OnEndingSignal;
  ending.sa_mask = ending_signals;
  for (int i = 0; i < all.count; ++i) {
    // Its own handler tells the program's own abort from another's signal.
    if (all.numbers[i] == SIGABRT && own_abort_handled) continue;
    struct sigaction before {};
    if (sigaction(all.numbers[i], &ending, &before) != 0) continue;
    // Ignored by whoever started the program (nohup): it stays ignored.
    if (before.sa_handler == SIG_IGN) sigaction(all.numbers[i], &before, nullptr);
  }
}

bool BreakRequested() { return break_requested != 0; }

// Not resumed after a signal: the caller looks at the break then.
void SleepMilliseconds(int milliseconds) {
  struct timespec span {};
  span.tv_sec = milliseconds / 1000;
  span.tv_nsec = static_cast<long>(milliseconds % 1000) * 1'000'000;
  ::nanosleep(&span, nullptr);
}

void HoldEndingSignals() {
  if (hold_depth++ == 0) ::sigprocmask(SIG_BLOCK, &ending_signals, &mask_before_hold);
}

void ReleaseEndingSignals() {
  if (--hold_depth == 0) ::sigprocmask(SIG_SETMASK, &mask_before_hold, nullptr);
}

void BlockEndingSignalsInThisThread() { ::pthread_sigmask(SIG_BLOCK, &ending_signals, nullptr); }

int ErrorNumber(int os_error, Operation operation) {
  switch (os_error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kAccessDenied;
    case EAGAIN:
    case EBUSY:
    case ETXTBSY:
      return kSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kDiskFull;
    case EROFS:
      return kWriteProtected;
    case EIO:
      return operation == Operation::kRead ? kReadFault : kWriteFault;
    default:
      return kGeneralFailure;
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

ProcessorLoad CurrentProcessorLoad() {
  ProcessorLoad load;
  long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  load.online = online > 0 ? static_cast<int>(online) : 0;
#ifdef __linux__
  int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return load;
  char text[128];
  ssize_t got = ::read(fd, text, sizeof text);
  ::close(fd);
  if (got <= 0) return load;
  // "0.52 0.58 0.59 3/467 12345": the fourth field's first number.
  std::string_view fields(text, static_cast<std::size_t>(got));
  std::size_t at = 0;
  for (int field = 0; field < 3 && at != std::string_view::npos; ++field) {
    at = fields.find(' ', at);
    if (at != std::string_view::npos) ++at;
  }
  if (at == std::string_view::npos) return load;
  std::size_t slash = fields.find('/', at);
  if (slash == std::string_view::npos) return load;
  std::optional<std::uint64_t> runnable =
      ParseDigits(fields.substr(at, slash - at), 10, std::uint64_t{1} << 20);
  if (runnable) load.runnable = static_cast<int>(*runnable);
#endif
  return load;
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

void ShareOneHeapAmongThreads() {
#ifdef __GLIBC__
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace platform
