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

// The seconds of a local time of the calendar (its day, month, year, hour,
// minute and second; fields out of range carry over, as mktime takes
// them), whether summer time is in force then left to the system; false
// when the system cannot tell.
bool LocalTimeToSeconds(std::tm local, std::int64_t* seconds);

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_CLOCK_H_
