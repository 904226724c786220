#ifndef MOLTNRAY_DRIVER_CHECK_CHECK_REPORT_H_
#define MOLTNRAY_DRIVER_CHECK_CHECK_REPORT_H_

#include <string>

#include "driver/cli/command_line.h"
#include "driver/plan/path_look.h"
#include "driver/words/run_stop.h"
#include "platform/status.h"

// What --check has found so far, and the pieces of its lines.
namespace driver {

struct Report {
  std::string text;
  int exit_code = 0;
  std::string stop;               // what the run would print when it stops
  int warnings = 0;               // readings a run takes silently that are likely mistakes
  std::string waits_for;          // an input left unread, whose writer a run would wait for
  std::string working_directory;  // the plan's, which relative names lead from
};

// One fact a line: "name: value", shown whole, control bytes as \xNN.
void Fact(Report& report, const std::string& name, const std::string& value);

// Records the stop a run would make at the first failure; later ones do
// not change it.
void WouldStopWith(Report& report, const RunStop& stop);
void WouldStop(Report& report, const platform::Status& status, Subsystem subsystem);

// A wrong command line that the run finds only once it has got so far.
void WouldRefuse(Report& report, const std::string& message);

void Warn(Report& report, const std::string& text);

// Why opening `path` failed with `status`, from what the plan's look at
// it found there.
std::string WhyNot(const std::string& path, const platform::Status& status, const PathLook& look);

// A name on a drive that no --drive maps, after the error number a run
// stops with.
std::string Unmapped(char letter);

// A relative name works only where the run starts; cron and systemd start
// elsewhere than an interactive shell. The working directory is the
// report's.
void NoteIfRelative(Report& report, const CommandLine& line, const std::string& what,
                    const std::string& path);

std::string Count(long long value, const char* one, const char* many);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_CHECK_CHECK_REPORT_H_
