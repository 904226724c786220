#ifndef MOLTNRAY_DRIVER_RUN_TEMPLATE_H_
#define MOLTNRAY_DRIVER_RUN_TEMPLATE_H_

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>

#include "bulletin/bulletin_template.h"
#include "host/dos_drives.h"
#include "host/rank_mode.h"
#include "platform/files.h"
#include "platform/status.h"

namespace driver {

// The template of a run's bulletins: the built-in one, or the file given
// with --template.
struct RunTemplate {
  bool from_file = false;
  std::string path;  // the file's name as this system names it
  // The file's, or the built-in one's sections for the lists' modes.
  bulletin::BulletinTemplate layout;
  platform::Status status;   // reading the file failed: a stop, as an exclude file's
  platform::FileId file_id;  // of the file read
  std::string wrong;         // "FILE:LINE:COLUMN: what is wrong"; empty when right
  // "FILE:LINE:COLUMN: ..." of a file that is likely not what it is read
  // as; the run goes on. Empty when there is nothing to say.
  std::string warning;
};

// Reads `file` (none: the built-in template; a DOS name is mapped by
// `drives`) and checks that it serves each of the lists' `modes`; without
// modes (a --check that ranks no list), that it serves some mode.
RunTemplate LoadRunTemplate(const std::optional<std::string>& file, const host::DriveMap& drives,
                            std::span<const host::ListMode> modes);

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

#endif  // MOLTNRAY_DRIVER_RUN_TEMPLATE_H_
