#include <time.h>

#include "platform/clock.h"

namespace platform {

std::int64_t CurrentTime() { return static_cast<std::int64_t>(::time(nullptr)); }

bool LocalTime(std::int64_t seconds, std::tm* out) {
  time_t value = static_cast<time_t>(seconds);
  if (static_cast<std::int64_t>(value) != seconds) return false;
  return ::localtime_r(&value, out) != nullptr;
}

}  // namespace platform
