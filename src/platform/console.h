#ifndef MOLTNRAY_PLATFORM_CONSOLE_H_
#define MOLTNRAY_PLATFORM_CONSOLE_H_

#include <string_view>

#include "platform/files.h"
#include "platform/path_facts.h"
#include "platform/status.h"

namespace platform {

enum class StandardStream { kOutput, kError };

// The line end of this system's text: LF, or CR LF on Windows.
extern const std::string_view kLineEnd;

// Opens each of standard input, output and error that the program was
// started without on the null device, before any other file is opened, so
// that no file the run opens later takes its place.
Status OpenMissingStandardStreams();

// The identity of the file the stream is open on; unknown when it is
// closed or not a file the system can name (a console, a pipe on Windows).
FileId StandardStreamIdentity(StandardStream stream);

// The known device the stream is open on, if any.
KnownDevice StandardStreamDevice(StandardStream stream);

// Writes every byte, unbuffered.
Status WriteStandardStream(StandardStream stream, std::string_view bytes);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_CONSOLE_H_
