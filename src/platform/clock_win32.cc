#include <time.h>
#include <windows.h>

#include "platform/clock.h"

namespace platform {

std::int64_t CurrentTime() { return static_cast<std::int64_t>(::_time64(nullptr)); }

bool LocalTime(std::int64_t seconds, std::tm* out) {
  __time64_t value = static_cast<__time64_t>(seconds);
  return ::_localtime64_s(out, &value) == 0;
}

bool LocalTimeToSeconds(std::tm local, std::int64_t* seconds) {
  // The system decides whether summer time is in force on that date.
  local.tm_isdst = -1;
  // Its range begins at 1970-01-01 00:00 UTC: -1 is only ever a failure.
  const __time64_t value = ::_mktime64(&local);
  if (value == -1) return false;
  *seconds = static_cast<std::int64_t>(value);
  return true;
}

std::int64_t SteadyMilliseconds() { return static_cast<std::int64_t>(::GetTickCount64()); }

}  // namespace platform
