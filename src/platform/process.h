#ifndef MOLTNRAY_PLATFORM_PROCESS_H_
#define MOLTNRAY_PLATFORM_PROCESS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/files.h"
#include "platform/status.h"

namespace platform {

// The value of an environment variable, matched by exact name; empty when
// it is not set.
std::string EnvironmentValue(const std::string& name);

// The shell a sysop types this system's commands into: a POSIX shell, or
// Windows' cmd (which quotes and sets variables its own way).
enum class ShellKind { kPosix, kCmd };
extern const ShellKind kShell;

// A break (Ctrl-C) only sets a flag, which the run looks at after each
// console line. Broken pipes and oversized files become write errors
// instead of deaths.
void InstallSignalHandlers();

// From the first call on, every other signal that ends the process
// (SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1 ...) first removes the
// temporary bulletins (RemoveTemporaryFiles, temporary_file.h), then ends it
// by that same signal, so the caller sees how it died; one the program was
// started ignoring stays ignored. Called, with those signals held, when a
// named temporary bulletin may outlive the hold; until then the signals
// end the process as they would anyway, with nothing of it left to remove.
// None on Windows.
void HandleEndingSignals();

bool BreakRequested();

// From the first call on, an abort() of the program's own (a failed check of
// the C++ library's, an exception that no code caught) does not end the
// process by SIGABRT: the temporary bulletin is removed, `line` (64 bytes at
// most) is written on `stream` (none: on neither) and the process ends with
// `exit_code`. A later call changes what is written. A SIGABRT sent by
// another process ends it as every other ending signal does, or stays
// ignored where the program was started ignoring it.
void EndOwnAbortsWith(int exit_code, std::string_view line, std::optional<StandardStream> stream);

// Sleeps `milliseconds`, or less when a signal comes meanwhile (POSIX: a
// break ends the sleep at once; Windows: it ends with its time).
void SleepMilliseconds(int milliseconds);

// Signals that would end the process wait from HoldEndingSignals until the
// matching ReleaseEndingSignals (they nest), then act. None on Windows.
void HoldEndingSignals();
void ReleaseEndingSignals();

// Called first on every thread the program starts: the signals that end the
// process go to the main thread alone, so that a hold there holds them for
// the whole process. None on Windows.
void BlockEndingSignalsInThisThread();

// The DOS error number that an operating-system error code (errno, or
// GetLastError on Windows) stands for. A device fault is a read fault (161)
// in a read and a write fault (160) in anything else.
int ErrorNumber(int os_error, Operation operation);

inline Status SystemFailure(int os_error, Operation operation) {
  return Status{ErrorNumber(os_error, operation), operation};
}

// The number of processors this process may run on (its affinity mask
// where the system has one); at least 1.
int AvailableProcessors();

// What the system says of its processors' load at this moment.
struct ProcessorLoad {
  int online = 0;     // the processors it runs; 0: not told
  int runnable = -1;  // threads running or ready to run, the caller's
                      // included; -1: not told (Windows, or no /proc)
};

// Linux: the running threads of /proc/loadavg, as the kernel counts them
// now (not the load average, which lags a minute behind).
ProcessorLoad CurrentProcessorLoad();

// The stack size of threads started from now on (std::thread's as well),
// where the system lets a process choose it.
Status SetThreadStackSize(std::size_t bytes);

// Every thread allocates from the one heap of the process. A C library that
// reserves a heap per thread (glibc: 64 MB of address space each) cannot do
// so under an address-space limit, and then maps every allocation on its
// own: a threaded run became a hundred times slower. Called before any
// thread starts.
void ShareOneHeapAmongThreads();

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_PROCESS_H_
