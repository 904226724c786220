#ifndef MOLTNRAY_DRIVER_CLI_COMMAND_LINE_H_
#define MOLTNRAY_DRIVER_CLI_COMMAND_LINE_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "driver/cli/run_options.h"
#include "host/dos_drives.h"
#include "period/period_span.h"

namespace driver {

// How long a run waits by default for its turn on the history's lock.
inline constexpr int kDefaultLockWaitSeconds = 60;
// The most that --lock-wait takes: a day.
inline constexpr int kMostLockWaitSeconds = 86400;

// What the words of the command line ask for. Options come before the
// operands and `--` ends them; a word that does not start with "--" (or is
// not -h or -V) is the first operand, so every four-operand run of old is
// read as it always was.
struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kCheck, kWrongOption, kPrintTemplate };
  Action action = Action::kRun;
  std::vector<std::string> operands;  // NODE COUNT MODE OUTFILE, or NODE [OUTFILE]
  // The operands read once, when they are the node and whole triples.
  std::optional<RunOptions> run;
  std::vector<std::string> exclude_names;    // --exclude NAME
  std::vector<std::string> exclude_files;    // --exclude-file FILE
  std::string wrong_option;                  // the message for kWrongOption
  host::DriveMap drives;                     // --drive LETTER=DIRECTORY
  std::optional<std::string> template_file;  // --template FILE; none: the built-in one
  std::optional<std::string> log_file;       // --log FILE: a line for each run
  std::optional<std::string> history_file;   // --history FILE: the period lists' baselines
  // --lock-wait SECONDS: how long a run waits for the history's lock that
  // another holds (0: it tries once).
  int lock_wait_seconds = kDefaultLockWaitSeconds;
  period::WeekStart week_start = period::WeekStart::kMonday;  // --week-start monday|sunday
  // --drop-future-baselines: the history's baselines taken after the run's
  // time are dropped, once the clock that made them is right again.
  bool drop_future_baselines = false;
  bool quiet = false;           // --quiet, -q: no console lines unless it fails
  bool plain_template = false;  // --print-template plain: no colour codes
};

// Every option with a value, for the parser and for the --check command a
// failed run suggests, which must keep each value with its option.
inline constexpr std::string_view kOptionsWithValue[] = {
    "--exclude", "--exclude-file", "--template",  "--drive",
    "--log",     "--history",      "--lock-wait", "--week-start",
};

// Whether the option `option` (as written before any '=') takes a value:
// "--option VALUE" or "--option=VALUE", one of kOptionsWithValue.
bool OptionTakesValue(std::string_view option);

CommandLine ParseCommandLine(const std::vector<std::string>& words);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_CLI_COMMAND_LINE_H_
