#ifndef MOLTNRAY_DRIVER_WORDS_EXIT_CODES_H_
#define MOLTNRAY_DRIVER_WORDS_EXIT_CODES_H_

namespace driver {

// The exit codes of the run that are neither 0 nor a stop's number (for
// those see run_stop.h).
inline constexpr int kExitNoUserFile = 1;
// A wrong option, operand or argument count, as GNU tools and sysexits.h
// number it.
inline constexpr int kExitUsage = 64;
// A history that is no history this program made, or one changed since:
// never overwritten (sysexits.h's EX_DATAERR).
inline constexpr int kExitBadHistory = 65;

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_WORDS_EXIT_CODES_H_
