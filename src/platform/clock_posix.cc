#include <errno.h>
#include <time.h>

#include "platform/clock.h"

namespace platform {

std::int64_t CurrentTime() { return static_cast<std::int64_t>(::time(nullptr)); }

bool LocalTime(std::int64_t seconds, std::tm* out) {
  time_t value = static_cast<time_t>(seconds);
  if (static_cast<std::int64_t>(value) != seconds) return false;
  return ::localtime_r(&value, out) != nullptr;
}

bool LocalTimeToSeconds(std::tm local, std::int64_t* seconds) {
  // The system decides whether summer time is in force on that date.
  local.tm_isdst = -1;
  errno = 0;
  const time_t value = ::mktime(&local);
  // -1 is also 1969-12-31 23:59:59 UTC: only errno tells a failure.
  if (value == static_cast<time_t>(-1) && errno != 0) return false;
  *seconds = static_cast<std::int64_t>(value);
  return true;
}

std::int64_t SteadyMilliseconds() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace platform
