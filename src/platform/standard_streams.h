#ifndef MOLTNRAY_PLATFORM_STANDARD_STREAMS_H_
#define MOLTNRAY_PLATFORM_STANDARD_STREAMS_H_

#include <string_view>

namespace platform {

enum class StandardStream { kOutput, kError };

// The line end of this system's text: LF, or CR LF on Windows.
extern const std::string_view kLineEnd;

// Writes every byte, unbuffered; returns 0 or the system's error code.
int WriteStandardStream(StandardStream stream, std::string_view bytes);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_STANDARD_STREAMS_H_
