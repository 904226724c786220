/*
 * Gives a run its time, from SOURCE_DATE_EPOCH where that is usable and otherwise from the system
 * clock. RunTime looks at both anew on each call, so a caller that needs one unchanging time must
 * keep the value it got.
 */
#include "driver/plan/run_clock.h"

#include <cstdint>
#include <optional>

#include "platform/clock.h"
#include "platform/decimal.h"
#include "platform/process.h"

namespace driver {

FixedRunTime FixedTime() {
  FixedRunTime fixed;
  fixed.text = platform::EnvironmentValue("SOURCE_DATE_EPOCH");
  // An empty variable counts as unset.
  fixed.set = !fixed.text.empty();
  std::optional<std::int64_t> seconds = platform::ParseDecimal(fixed.text);
  // tm_year counts from 1900, so the limit below is 8099.
  std::tm local{};
  // A year beyond four digits would be no date of the bulletins' formats.
  fixed.usable = seconds && platform::LocalTime(*seconds, &local) && local.tm_year <= 9999 - 1900;
  if (fixed.usable) fixed.seconds = *seconds;
  return fixed;
}

std::string UnusableRunTimeText(const FixedRunTime& fixed) {
  return "SOURCE_DATE_EPOCH '" + fixed.text +
         "' is no time the run can use: set it to a whole number of seconds since "
         "1970-01-01 00:00 UTC, up to the year 9999, or leave it unset";
}

std::int64_t RunTime() {
  const FixedRunTime fixed = FixedTime();
  return fixed.usable ? fixed.seconds : platform::CurrentTime();
}

std::tm LocalTimeOf(std::int64_t seconds) {
  std::tm time{};
  // Clears whatever a failed conversion may have left in the fields.
  if (!platform::LocalTime(seconds, &time)) time = std::tm{};
  return time;
}

std::tm RunLocalTime() { return LocalTimeOf(RunTime()); }

}  // namespace driver
