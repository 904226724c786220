#ifndef MOLTNRAY_DRIVER_PLAN_RUN_LOG_H_
#define MOLTNRAY_DRIVER_PLAN_RUN_LOG_H_

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>

#include "driver/plan/named_files.h"
#include "host/dos_drives.h"
#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/status.h"
#include "platform/write_target.h"

// The log of --log FILE: one line for each run, added at its end, so that
// a night that works leaves a trace as one that fails does.
namespace driver {

// How a log ended when it was looked at.
struct LogEnd {
  std::int64_t size = 0;
  bool misses_line_end = false;  // its last byte is no line end
};

struct RunLog {
  bool given = false;  // false: no --log
  std::string name;    // as given
  host::MappedName mapped;
  FilePlace place;          // where it leads, looked at before the run writes anything
  platform::File file;      // open to append to, once the run is over
  platform::Status opened;  // mapping the name or opening the file
  platform::FileId id;      // of the file there when the run looked
  // Where the decision for links found it, and whether that is a
  // descriptor's name; a link of another user is not followed.
  std::string path;
  bool descriptor = false;
  bool link_refused = false;
  platform::BulletinTarget decided;  // that decision: a new file (kCreate) is made at the end
  LogEnd end;                        // as the run began
  // Every file the run names was looked at, config.NODE read to find
  // users.dat: else it is not known whether the log is one of them, and it
  // gets no line. `unknown` says why not.
  bool files_known = false;
  std::string unknown;
  // A file the run reads, or a bulletin: a wrong command line, and the
  // log is not written.
  std::string clash;
  // The clash is the run's first stop, whose line says it; else an earlier
  // stop is said, and the log's own line tells why it got none.
  bool clash_stops = false;
};

// The log named `name` (a DOS name is mapped by `drives`), looked at through `fs`:
// nothing is opened, made or written until AppendToRunLog. No name: no
// log.
RunLog LookAtRunLog(platform::FileSystem& fs, const std::optional<std::string>& name,
                    const host::DriveMap& drives);

// What a run tells on standard error, after "moltnray: ", of a log that
// the look at its name already refused ("log NAME: cannot be opened:
// CAUSE; the run goes on without it"); empty where the run opens it, as
// it does at its end.
std::string LogNotOpenedText(const RunLog& log);

// The same for a log whose decision found what its open or write meets (a
// socket, a device that takes no byte): "log NAME: cannot be opened (or
// written): CAUSE; ...". The run tells it without trying.
std::string LogNotWrittenText(const RunLog& log);

// "2026-12-25 04:30:07 node 1: WORDS; warning: W; exit 0" (a "warning:"
// for each of `warnings`) and the line end; without a node (none given)
// the node is left out.
std::string RunLogLine(const std::tm& time, const std::string* node, const std::string& words,
                       std::span<const std::string> warnings, int exit_code);

// Once the run is over: opens the log to append to, creating it when
// missing, and adds `line` with one write, after a line end where the log
// did not end with one when the run began and still does not. Nothing is opened or written where
// the run's files are not known or the log is one of them; that, and a log that cannot be opened or
// written, is told once on standard error.
void AppendToRunLog(platform::FileSystem& fs, RunLog& log, const std::string& line);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_RUN_LOG_H_
