#ifndef MOLTNRAY_PLATFORM_SIGNALS_H_
#define MOLTNRAY_PLATFORM_SIGNALS_H_

namespace platform {

// A break (Ctrl-C) only sets a flag, which the next console line notices.
// Broken pipes and oversized files become write errors instead of deaths.
void InstallSignalHandlers();

bool BreakRequested();

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_SIGNALS_H_
