/*
 * Turns a stop of the plan into the texts and exit codes that the run, the quiet line, the log and
 * --check give. TellPlanStop chooses by the stop's kind; for a missing user file or a numbered
 * stop it asks StepStopWords, which searches the plan's own state for the file that failed,
 * because the stop itself carries no file name. WriteStopWords does the like for a failure met
 * while a bulletin is written. The plan is only read here, so its steps must have left their
 * statuses in it.
 */
#include "driver/plan/plan_stop_words.h"

#include <cstdint>

#include "driver/words/console_texts.h"
#include "driver/words/exit_codes.h"
#include "driver/words/shown_text.h"
#include "driver/words/stop_words.h"
#include "host/dos_drives.h"
#include "host/host_config.h"
#include "platform/files.h"
#include "platform/write_target.h"

namespace driver {

namespace {

// The first operand is the node: "2" gives "config.2". Without operands the name stays "config.",
// as front() may not be called on an empty list.
std::string ConfigName(const CommandLine& line) {
  return "config." + (line.operands.empty() ? std::string() : line.operands.front());
}

std::string UserFileName(const host::UserFileLocation& location) {
  return host::UserFileShownName(location.directory);
}

// Reads plan.scanned untested: the caller must have found it set. A negative record number means
// that no record is named before the cause.
std::string ScanStopWords(const RunPlan& plan) {
  const scan::ScanStop& stop = plan.scanned->stop;
  std::string at = stop.record >= 0 ? RecordWords(stop.record) + ": " : std::string();
  return FileStopWords(UserFileName(plan.location), plan.location.user_file,
                       at + TellScanStop(stop).cause);
}

// Empty when the list shows no failure, which sends the caller on to the next list. A name that
// could not be mapped is told before its target is looked at, and without a path.
std::string BulletinWords(const PlannedList& list) {
  const std::string& name = list.options.output_name;
  if (!list.mapped.status.ok()) {
    return FileStopWords(name, {}, UnmappedWords(list.mapped.unmapped_drive));
  }
  if (list.target && !list.target->status.ok()) {
    return FileStopWords(name, list.mapped.path, TellTarget(*list.target).refused);
  }
  return {};
}

// The words of a stop of the plan's own steps (the template, an exclude
// file, config.NODE, the history, a bulletin, users.dat, the read pass)
// or of none.
std::string StepStopWords(const CommandLine& line, const RunPlan& plan, const PlanStop& stop,
                          bool no_user_file) {
  // A case that finds its file returns at once; one that finds none breaks out to the general
  // words after the switch.
  const host::UserFileLocation& location = plan.location;
  const int number = stop.stop.number;
  switch (stop.stop.subsystem) {
    case Subsystem::kTemplate: {
      const std::string name = line.template_file.value_or(std::string());
      // No path, a drive letter in the name and "path not found" together mean that the drive is
      // mapped nowhere. With a path present, the same number is about the file itself and gets the
      // plain cause below.
      if (plan.run_template.path.empty() && host::DriveLetter(name) != 0 &&
          number == platform::kPathNotFound) {
        return FileStopWords(name, {}, UnmappedWords(host::DriveLetter(name)));
      }
      return FileStopWords(name, plan.run_template.path, CauseWords(number));
    }
    case Subsystem::kExcludedUsers:
      // The stop does not tell which exclude file failed, so the first whose read is not ok is
      // taken. An unmapped drive is looked for only in such a step.
      for (const ExcludeFileStep& step : plan.exclude_files) {
        if (step.read.ok()) continue;
        if (!step.mapped.status.ok()) {
          return FileStopWords(step.name, {}, UnmappedWords(step.mapped.unmapped_drive));
        }
        return FileStopWords(step.name, step.mapped.path, CauseWords(step.read.error_number));
      }
      break;
    case Subsystem::kHostConfig: {
      if (location.unmapped_drive != 0) {
        return FileStopWords(ConfigName(line), {}, UnmappedWords(location.unmapped_drive));
      }
      std::string cause = CauseWords(number);
      // A file that is too short gets the size it needs as its cause, in place of the general
      // words for the number.
      if (number == platform::kShortRead) {
        cause = "shorter than the " + std::to_string(host::kConfigBlockSize) + " bytes a run reads";
      }
      return FileStopWords(ConfigName(line), location.config_path, cause);
    }
    case Subsystem::kHistory:
      // The order matters: the name, then the lock, then the place, and last the history's own
      // number. Each test may rely on those before it having found nothing, so the number is
      // blamed on the history file only when the lock and the place are not at fault.
      if (!plan.history.mapped.status.ok()) {
        return FileStopWords(plan.history.name, {},
                             UnmappedWords(plan.history.mapped.unmapped_drive));
      }
      // The lock beside it, which the run takes first.
      if (!plan.history.waited.status.ok()) {
        // The file the lock's name was found to lead to, its case matched.
        return FileStopWords(plan.history.name + ".lock",
                             plan.history.lock_place ? plan.history.lock_place->path
                                                     : plan.history.mapped.path + ".lock",
                             LockWaitWords(plan.history.waited));
      }
      // Its place, where it cannot be replaced whole.
      if (const std::optional<platform::BulletinTarget>& target = plan.history.target;
          plan.history.changes && target && target->write != platform::BulletinWrite::kCreate &&
          target->write != platform::BulletinWrite::kReplace) {
        return FileStopWords(plan.history.name, plan.history.mapped.path,
                             TellTarget(*target).history);
      }
      return FileStopWords(plan.history.name, plan.history.mapped.path, CauseWords(number));
    case Subsystem::kBulletin:
      for (const PlannedList& list : plan.lists) {
        std::string words = BulletinWords(list);
        if (!words.empty()) return words;
      }
      break;
    default:
      break;
  }
  // With no path for users.dat there is no failed open to tell, so the cause is the unmapped drive
  // or, failing that, "path not found". Once a path is known, the status of the open gives it.
  if (no_user_file) {
    if (location.user_file.empty()) {
      return FileStopWords(UserFileName(location), {},
                           location.unmapped_drive != 0 ? UnmappedWords(location.unmapped_drive)
                                                        : CauseWords(platform::kPathNotFound));
    }
    return FileStopWords(UserFileName(location), location.user_file,
                         CauseWords(plan.users_opened.error_number));
  }
  // The read pass is asked only when it has run and ended with a cause of its own.
  if (plan.scanned && plan.scanned->stop.cause != scan::StopCause::kNone) {
    return ScanStopWords(plan);
  }
  // No file of the plan is at fault, so the stop's number, subsystem and operation speak for
  // themselves.
  return RunStopWords(stop.stop);
}

}  // namespace

PlanStopTold TellPlanStop(const CommandLine& line, const RunPlan& plan, const PlanStop& stop) {
  // Each kind sets only what differs from the defaults: kSyntax, for one, leaves check_exit at 0
  // and check_stop empty.
  PlanStopTold told;
  switch (stop.kind) {
    case PlanStop::Kind::kNone:
      break;
    case PlanStop::Kind::kSyntax:
      told.lines = {kSyntax1, kSyntax2, kSyntax3};
      told.exit_code = kExitUsage;
      told.words = "wrong command line: NODE COUNT MODE OUTFILE [COUNT MODE OUTFILE]... expected";
      break;
    case PlanStop::Kind::kWrongTemplate:
      told.wrong_argument = true;
      told.exit_code = kExitUsage;
      // The words go out in shown form while check_stop keeps the message raw: a byte 01 is "\x01"
      // spelled out in the first and the byte itself in the second.
      told.words = Shown(stop.message);
      told.check_exit = kExitUsage;
      told.check_stop = stop.message;
      told.check_first = false;
      break;
    case PlanStop::Kind::kWrongArgument:
      told.wrong_argument = true;
      told.exit_code = kExitUsage;
      told.words = Shown(stop.message);
      told.check_exit = kExitUsage;
      // Only this kind puts the program's name before the message for --check; a wrong template's
      // message goes without it.
      told.check_stop = "moltnray: " + stop.message;
      break;
    case PlanStop::Kind::kNoUserFile:
      told.lines = {kNoUserFile};
      told.exit_code = kExitNoUserFile;
      told.words = StepStopWords(line, plan, stop, true);
      told.check_exit = kExitNoUserFile;
      told.check_stop = kNoUserFile;
      told.check_first = false;
      break;
    case PlanStop::Kind::kBadHistory:
      // Under --quiet told once, by the line that also gives the --check
      // command.
      if (!line.quiet) told.lines = {"moltnray: " + stop.message};
      told.exit_code = kExitBadHistory;
      told.words = Shown(stop.message);
      told.check_exit = kExitBadHistory;
      told.check_stop = stop.message;
      told.check_first = false;
      break;
    case PlanStop::Kind::kStop: {
      // exit_code stays 0 here, which tells the run to end with the RunStop's own message; only
      // --check takes the number as its exit code, as 101 for a full disk.
      told.words = StepStopWords(line, plan, stop, false);
      told.check_exit = stop.stop.number;
      StopMessage message = FormatStopMessage(stop.stop);
      // Copied by length, so the text need not end in a zero byte.
      told.check_stop.assign(message.text, message.length);
      break;
    }
    case PlanStop::Kind::kWaitsForWriter:  // --check's alone
      // What the run then does depends on what it reads: not known here.
      told.waits_for = Shown(stop.message);
      told.check_warning = told.waits_for +
                           " is a FIFO, left unread: a run waits until a writer has it open, "
                           "then reads what it is given";
      break;
  }
  return told;
}

std::string WriteStopWords(const RunPlan& plan, const PlannedList& list,
                           const bulletin::WrittenBulletin& written) {
  const platform::Status& status = written.status;
  // Rows are read back from users.dat during the write, so such a failure names that file and not
  // the bulletin.
  if (written.read_back_failed) {
    return FileStopWords(UserFileName(plan.location), plan.location.user_file,
                         "reading a row back: " + CauseWords(status.error_number));
  }
  // The path the target's decision found comes first; the mapped name stands in where no target
  // was decided.
  return FileStopWords(list.options.output_name, list.target ? list.target->path : list.mapped.path,
                       CauseWords(status.error_number));
}

}  // namespace driver
