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

// The inverse of LocalTime: the seconds since 1970-01-01 00:00 UTC of the
// local time `local` (its date and time of day; its week day, year day and
// summer-time flag are not read). A field out of its range carries into
// the next (the 32nd of January is the 1st of February). A time the change
// to or from summer time skips or repeats is what the system makes of it;
// false when the system cannot give the time.
bool LocalTimeToSeconds(std::tm local, std::int64_t* seconds);

// Milliseconds from some fixed moment of this system, never set back: for
// how long something took, not for a date.
std::int64_t SteadyMilliseconds();

}  // namespace platform

#endif  // MOLTNRAY_PLATFORM_CLOCK_H_
