#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/process.h"
#include "platform/temporary_file.h"

namespace platform {

const ShellKind kShell = ShellKind::kCmd;

std::string EnvironmentValue(const std::string& name) {
  DWORD size = ::GetEnvironmentVariableA(name.c_str(), nullptr, 0);
  if (size == 0) return {};
  std::string value(size, '\0');
  DWORD length = ::GetEnvironmentVariableA(name.c_str(), value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

namespace {

std::atomic<bool> break_requested{false};

// Runs on a thread of its own: only the flag is set, and the next console
// line acts on it.
BOOL WINAPI OnControl(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    break_requested = true;
    return TRUE;
  }
  return FALSE;
}

// What an abort() ends with: set before the handler.
struct OwnAbortEnding {
  int exit_code = 0;
  char line[64] = {};
  std::size_t length = 0;
  std::optional<StandardStream> stream;
};
OwnAbortEnding own_abort;

// Only the program itself raises SIGABRT here.
extern "C" void OnAbort(int) {
  RemoveTemporaryFiles();
  if (own_abort.stream) {
    WriteStandardStream(*own_abort.stream, std::string_view(own_abort.line, own_abort.length));
  }
  std::_Exit(own_abort.exit_code);
}

}  // namespace

void EndOwnAbortsWith(int exit_code, std::string_view line, std::optional<StandardStream> stream) {
  own_abort.exit_code = exit_code;
  own_abort.length = line.size() < sizeof own_abort.line ? line.size() : sizeof own_abort.line;
  std::memcpy(own_abort.line, line.data(), own_abort.length);
  own_abort.stream = stream;
  std::signal(SIGABRT, OnAbort);
}

void InstallSignalHandlers() { ::SetConsoleCtrlHandler(OnControl, TRUE); }

bool BreakRequested() { return break_requested; }

void SleepMilliseconds(int milliseconds) { ::Sleep(static_cast<DWORD>(milliseconds)); }

// Windows has no signals that end a process this way: closing the console
// or ending the task gives the program no say.
void HandleEndingSignals() {}
void HoldEndingSignals() {}
void ReleaseEndingSignals() {}
void BlockEndingSignalsInThisThread() {}

// Windows' own error codes are the DOS numbers already (2 file not found,
// 3 path not found, 5 access denied, 32 sharing violation ...); only a full
// disk and the drive faults are told as DOS run-time errors tell them.
int ErrorNumber(int os_error, Operation) {
  switch (os_error) {
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_DISK_FULL:
      return kDiskFull;
    case ERROR_DIRECTORY:  // a temporary file asked for in a missing directory
      return kPathNotFound;
    default:
      break;
  }
  // ERROR_WRITE_PROTECT (19) to ERROR_GEN_FAILURE (31): 150 and up.
  if (os_error >= ERROR_WRITE_PROTECT && os_error <= ERROR_GEN_FAILURE) {
    return kWriteProtected + (os_error - ERROR_WRITE_PROTECT);
  }
  return os_error;
}

int AvailableProcessors() {
  DWORD count = ::GetActiveProcessorCount(ALL_PROCESSOR_GROUPS);
  return count > 0 ? static_cast<int>(count) : 1;
}

// Windows keeps no count of the threads ready to run that is cheap to ask.
ProcessorLoad CurrentProcessorLoad() {
  ProcessorLoad load;
  load.online = AvailableProcessors();
  return load;
}

// A thread's stack is only reserved address space until used, and a 64-bit
// process has plenty of that.
Status SetThreadStackSize(std::size_t) { return Status{}; }

// The process heap is shared by every thread already.
void ShareOneHeapAmongThreads() {}

}  // namespace platform
