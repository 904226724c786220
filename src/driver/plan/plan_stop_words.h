#ifndef MOLTNRAY_DRIVER_PLAN_PLAN_STOP_WORDS_H_
#define MOLTNRAY_DRIVER_PLAN_PLAN_STOP_WORDS_H_

#include <string>
#include <vector>

#include "bulletin/bulletin_writer.h"
#include "driver/cli/command_line.h"
#include "driver/plan/run_plan.h"

// A stop of the plan in words, from the words of each file's failure
// (words/stop_words.h): the run's console lines and exit code, the quiet
// line's and the log's words, and --check's verdict, each kind told here
// once.
namespace driver {

// A stop of the plan as each reader tells it.
struct PlanStopTold {
  // The run prints `lines` (or, `wrong_argument`, the stop's message as a
  // wrong argument) and ends with `exit_code`; where that is 0 it stops
  // with the message of the stop's RunStop.
  std::vector<std::string> lines;
  bool wrong_argument = false;
  int exit_code = 0;
  std::string words;  // the quiet line's and the log's; empty for none
  // --check: the stop a run would make, its exit code 0 for none;
  // `check_first` where an earlier stop (the console's) keeps its place.
  int check_exit = 0;
  std::string check_stop;
  bool check_first = true;
  std::string waits_for;      // an input whose writer a run waits for
  std::string check_warning;  // what --check warns of it
};
// `stop` is the plan's first, or one the run meets later (a history found
// changed as it is replaced).
PlanStopTold TellPlanStop(const CommandLine& line, const RunPlan& plan, const PlanStop& stop);

// A failure while the bulletin of `list` is written: the bulletin's own,
// or users.dat's as its rows are read back.
std::string WriteStopWords(const RunPlan& plan, const PlannedList& list,
                           const bulletin::WrittenBulletin& written);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_PLAN_PLAN_STOP_WORDS_H_
