/*
 * Pins what TellPlanStop gives for the kinds of stop, field by field. One table holds a stop and
 * the full answer expected for it, and a loop builds a nearly empty plan for each row, so that the
 * words come from the stop and not from some file's status. A second test covers a users.dat whose
 * drive is not mapped.
 */
#include "driver/plan/plan_stop_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "driver/cli/command_line.h"
#include "driver/plan/run_plan.h"
#include "driver/words/run_stop.h"
#include "platform/status.h"
#include "platform/write_target.h"
#include "scan/read_pass.h"

// The words of every kind of stop of the plan, each as every reader tells
// it: a change to one of them shows here, whichever reader it was made for.
namespace driver {
namespace {

TEST(PlanStopWordsTest, EachKindOfPlanStop) {
  struct Case {
    PlanStop::Kind kind;
    RunStop stop;
    // Of the rows only the second kBadHistory one sets this: its console lines vanish while its
    // words, exit code and --check answer stay as they were.
    bool quiet;
    // The run.
    std::vector<std::string> lines;
    bool wrong_argument;
    int exit_code;
    const char* words;
    // --check.
    int check_exit;
    const char* check_stop;
    bool check_first;
    const char* waits_for;
    const char* check_warning;
  };
  const RunStop none{0, Subsystem::kDriver, Operation::kNone};
  // A stop that belongs to no file of the plan, so its words must come from the RunStop alone.
  const RunStop console{platform::kDiskFull, Subsystem::kDriver,
                        StopOperation(platform::Operation::kWrite)};
  // The rows keep c_str() pointers into this string and the next, so both must outlive the table.
  const std::string syntax =
      "wrong command line: NODE COUNT MODE OUTFILE [COUNT MODE OUTFILE]... "
      "expected";
  const std::string no_user_file = "Error! Users.Dat doesn't seem to be available!";
  // In the rows "M\\x01" is the message in shown form, four visible characters after the M, and
  // "M\x01" is the raw message with its control byte.
  const Case cases[] = {
      {PlanStop::Kind::kNone, none, false, {}, false, 0, "", 0, "", true, "", ""},
      {PlanStop::Kind::kSyntax, none, false, {}, false, 64, syntax.c_str(), 0, "", true, "", ""},
      {PlanStop::Kind::kWrongTemplate,
       none,
       false,
       {},
       true,
       64,
       "M\\x01",
       64,
       "M\x01",
       false,
       "",
       ""},
      {PlanStop::Kind::kWrongArgument,
       none,
       false,
       {},
       true,
       64,
       "M\\x01",
       64,
       "moltnray: M\x01",
       true,
       "",
       ""},
      {PlanStop::Kind::kNoUserFile,
       none,
       false,
       {no_user_file},
       false,
       1,
       "C:\\BBS\\users.dat: path not found",
       1,
       no_user_file.c_str(),
       false,
       "",
       ""},
      {PlanStop::Kind::kBadHistory,
       none,
       false,
       {"moltnray: M\x01"},
       false,
       65,
       "M\\x01",
       65,
       "M\x01",
       false,
       "",
       ""},
      {PlanStop::Kind::kBadHistory,
       none,
       true,
       {},
       false,
       65,
       "M\\x01",
       65,
       "M\x01",
       false,
       "",
       ""},
      {PlanStop::Kind::kStop,
       console,
       false,
       {},
       false,
       0,
       "the console: disk full",
       101,
       "Runtime error 101 at 0001:0004.",
       true,
       "",
       ""},
      {PlanStop::Kind::kWaitsForWriter,
       none,
       false,
       {},
       false,
       0,
       "",
       0,
       "",
       true,
       "M\\x01",
       "M\\x01 is a FIFO, left unread: a run waits until a writer has it open, then reads what "
       "it is given"},
  };
  for (const Case& c : cases) {
    CommandLine line;
    line.quiet = c.quiet;
    RunPlan plan;
    // Only the directory is set: user_file is empty and no drive is marked unmapped, which is why
    // the kNoUserFile row expects "path not found".
    plan.location.directory = "C:\\BBS";
    PlanStop stop;
    stop.kind = c.kind;
    // The control byte makes a reader that must show the message escaped differ from one that must
    // pass it on raw; a plain letter would let a mix-up through.
    stop.message = "M\x01";
    stop.stop = c.stop;
    const PlanStopTold told = TellPlanStop(line, plan, stop);
    SCOPED_TRACE(std::string(c.words) + " / " + c.check_stop);
    // The kSyntax row leaves its lines empty in the table, so comparing them would fail; only
    // their number is checked.
    if (c.kind == PlanStop::Kind::kSyntax) {
      EXPECT_EQ(told.lines.size(), 3u);  // the syntax lines, pinned by the end-to-end tests
    } else {
      EXPECT_EQ(told.lines, c.lines);
    }
    EXPECT_EQ(told.wrong_argument, c.wrong_argument);
    EXPECT_EQ(told.exit_code, c.exit_code);
    EXPECT_EQ(told.words, c.words);
    EXPECT_EQ(told.check_exit, c.check_exit);
    EXPECT_EQ(told.check_stop, c.check_stop);
    EXPECT_EQ(told.check_first, c.check_first);
    EXPECT_EQ(told.waits_for, c.waits_for);
    EXPECT_EQ(told.check_warning, c.check_warning);
  }
}

TEST(PlanStopWordsTest, AUsersDatOnADriveNoDriveMaps) {
  RunPlan plan;
  plan.location.directory = "C:\\BBS";
  // The one difference from the table's kNoUserFile row: with a drive letter here, the cause
  // changes from "path not found" to the unmapped drive.
  plan.location.unmapped_drive = 'C';
  PlanStop stop;
  stop.kind = PlanStop::Kind::kNoUserFile;
  EXPECT_EQ(TellPlanStop(CommandLine{}, plan, stop).words,
            "C:\\BBS\\users.dat: no --drive maps drive C:");
}

}  // namespace
}  // namespace driver
