#ifndef MOLTNRAY_PLATFORM_CONSOLE_H_
#define MOLTNRAY_PLATFORM_CONSOLE_H_

#include <string_view>

namespace platform {

// Shows one line on the console (standard error, unbuffered). A failed write
// stops the run; a pending break shows "^C" after the line and throws
// UserBreak.
void ConsoleLine(std::string_view text);

// The stop message goes to standard output so that it can be redirected.
// Nothing can be done if it fails, so errors are ignored.
void WriteStopMessage(std::string_view text);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_CONSOLE_H_
