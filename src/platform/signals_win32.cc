#include <windows.h>

#include <atomic>

#include "platform/signals.h"

namespace platform {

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

}  // namespace

void InstallSignalHandlers() { ::SetConsoleCtrlHandler(OnControl, TRUE); }

bool BreakRequested() { return break_requested; }

}  // namespace platform
