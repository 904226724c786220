#ifndef MOLTNRAY_PLATFORM_CLOCK_H_
#define MOLTNRAY_PLATFORM_CLOCK_H_

#include <cstdint>
#include <ctime>

namespace platform {

// Seconds since 1970-01-01 00:00 UTC, now.
std::int64_t CurrentTime();

// `seconds` as the local time of the system's time zone (TZ where it is
// set); false when the system cannot show that time.
bool LocalTime(std::int64_t seconds, std::tm* out);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_CLOCK_H_
