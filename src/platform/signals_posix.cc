#include <signal.h>

#include <csignal>

#include "platform/signals.h"

namespace platform {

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

}  // namespace platform
