#ifndef MOLTNRAY_DRIVER_RUN_LOG_H_
#define MOLTNRAY_DRIVER_RUN_LOG_H_

#include <ctime>
#include <optional>
#include <string>

#include "host/dos_drives.h"
#include "platform/files.h"
#include "platform/status.h"

// The log of --log FILE: one line for each run, added at its end, so that
// a night that works leaves a trace as one that fails does.
namespace driver {

struct RunLog {
  bool given = false;  // false: no --log
  std::string name;    // as given
  host::MappedName mapped;
  platform::File file;      // open to append to (a run only)
  platform::Status opened;  // mapping the name or opening the file
  platform::FileId id;      // of the file opened or, for --check, of the one there
  // Its name goes through a link of another user, which is not followed.
  bool link_refused = false;
  // Its identity was compared with config.NODE's and users.dat's: without
  // a node it is not known whether it is one of them.
  bool hosts_known = false;
  // A file the run reads, or a bulletin: a wrong command line, and the
  // log is not written.
  std::string clash;
};

// The log named `name` (a DOS name is mapped by `drives`): for a run,
// opened to append to and created when missing; for --check (`append`
// false) only looked at. No name: no log.
RunLog OpenRunLog(const std::optional<std::string>& name, const host::DriveMap& drives,
                  bool append);

// "2026-12-25 04:30:07 node 1: WORDS; exit 0" and the line end; without a
// node (none given) the node is left out.
std::string RunLogLine(const std::tm& time, const std::string* node, const std::string& words,
                       int exit_code);

// Adds `line` to the log with one write. A log that cannot be opened or
// written is told once on standard error; nothing is written to a log that
// is one of the run's other files, nor, when the host's files are not
// known, to one that does not end with a line end (a log ends so).
void AppendToRunLog(RunLog& log, const std::string& line);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_RUN_LOG_H_
