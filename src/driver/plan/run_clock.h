#ifndef MOLTNRAY_DRIVER_PLAN_RUN_CLOCK_H_
#define MOLTNRAY_DRIVER_PLAN_RUN_CLOCK_H_

#include <cstdint>
#include <ctime>
#include <string>

// The run's clock: the time a run takes as its own, and local time.
namespace driver {

// SOURCE_DATE_EPOCH, the run's time as reproducible builds set it.
struct FixedRunTime {
  bool set = false;  // set and not empty
  // A whole number of seconds since 1970-01-01 00:00 UTC (digits alone)
  // that the calendar can show in local time, up to the year 9999.
  bool usable = false;
  std::int64_t seconds = 0;  // when usable
  std::string text;          // as set
};
FixedRunTime FixedTime();

// The line of a run that uses its time (the history's periods, the log's
// line, a bulletin's date or time) while SOURCE_DATE_EPOCH is set to no
// usable time: a wrong command line.
std::string UnusableRunTimeText(const FixedRunTime& fixed);

// The run's time in seconds since 1970-01-01 00:00 UTC: SOURCE_DATE_EPOCH
// when it is usable, otherwise the clock's.
std::int64_t RunTime();

// `seconds` in the system's local time (TZ where it is set); all zero where
// the system cannot show it.
std::tm LocalTimeOf(std::int64_t seconds);

// The run's time as local time.
std::tm RunLocalTime();

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_RUN_CLOCK_H_
