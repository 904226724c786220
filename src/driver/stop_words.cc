/*
 * Turns the state a failed run leaves behind into one line naming the file and the cause. A
 * planned stop is traced back by its kind, then its subsystem, then by looking through the plan's
 * own records for the step that failed; where none is found, the bare number is put into words.
 * Failures while a bulletin is written and stops tied to no file have their own entry points. All
 * of them draw the cause from one number table, and file names go through one formatter, so the
 * wording stays the same wherever a stop is told. Nothing here changes the plan or prints.
 */
#include "driver/stop_words.h"

#include <cstdint>
#include <cstdio>

#include "driver/shown_text.h"
#include "host/dos_drives.h"
#include "host/host_config.h"
#include "host/user_record.h"
#include "platform/files.h"
#include "platform/path_facts.h"
#include "platform/write_target.h"

namespace driver {

namespace {

std::string Unmapped(char letter) { return std::string("no --drive maps drive ") + letter + ":"; }

// The node is the first operand. A command line without operands gives a bare "config.", since
// front() on an empty list would be undefined.
std::string ConfigName(const CommandLine& line) {
  return "config." + (line.operands.empty() ? std::string() : line.operands.front());
}

std::string UserFileName(const host::UserFileLocation& location) {
  return host::UserFileShownName(location.directory);
}

// A negative record means the stop belongs to no single record, and the prefix is left out. The
// offset is worked out in 64 bits, and the text ends in ": " so that a cause can follow directly.
std::string RecordWords(std::int64_t record) {
  if (record < 0) return {};
  return "record " + std::to_string(record) + " (at byte " +
         std::to_string(record * static_cast<std::int64_t>(host::kUserRecordSize)) + "): ";
}

// The caller must have checked that `plan.scanned` holds a value, as it is dereferenced at once.
std::string ScanStopWords(const RunPlan& plan) {
  const scan::ScanStop& stop = plan.scanned->stop;
  std::string at = RecordWords(stop.record);
  std::string what;
  switch (stop.cause) {
    case scan::StopCause::kNone:
      return {};
    case scan::StopCause::kTotals:
    case scan::StopCause::kKeyCompare:
    case scan::StopCause::kMemory:
      what = CauseWords(stop.number);
      break;
    case scan::StopCause::kUserFile:
      // The record prefix already gives the place, so a short read names the record rather than
      // the general "the file ends too soon".
      what = stop.number == platform::kShortRead ? "users.dat ends inside the record"
                                                 : CauseWords(stop.number);
      break;
  }
  return FileStopWords(UserFileName(plan.location), plan.location.user_file, at + what);
}

// A bulletin refused before it is written: what the name leads to, where
// the number alone would not say it.
std::string TargetWords(const platform::BulletinTarget& target) {
  using platform::TargetReason;
  // The number's words open every answer but the empty name's, where no file exists for them to
  // describe. A reason without a case of its own gets the number's words alone.
  std::string cause = CauseWords(target.status.error_number);
  switch (target.reason) {
    case TargetReason::kEmptyName:
      return "an empty name";
    case TargetReason::kHostFile:
      return cause + ", it is the host's config.NODE or users.dat";
    case TargetReason::kUntrustedLink:
      return cause + ", a symbolic link another user made";
    case TargetReason::kBlockDevice:
      return cause + ", it is a block device";
    case TargetReason::kDirectory:
      return cause + ", it is a directory";
    case TargetReason::kNotWritable:
      return cause + ", " + NotWritableWords(target);
    case TargetReason::kNewFileRefused:
      return cause + ", this user may not make a file in its directory";
    default:
      return cause;
  }
}

// An empty result means this list did not cause the stop, and the caller moves on to the next one.
// The mapping is tested before the target because a name on an unmapped drive has no path to show.
std::string BulletinWords(const PlannedList& list) {
  const std::string& name = list.options.output_name;
  if (!list.mapped.status.ok()) {
    return FileStopWords(name, {}, Unmapped(list.mapped.unmapped_drive));
  }
  if (list.target && !list.target->status.ok()) {
    return FileStopWords(name, list.mapped.path, TargetWords(*list.target));
  }
  return {};
}

}  // namespace

std::string UserWords(std::int64_t user) {
  const std::string name = platform::UserName(user);
  const std::string number = "uid " + std::to_string(user);
  return name.empty() ? number : name + " (" + number + ")";
}

std::string NotWritableWords(const platform::BulletinTarget& target) {
  constexpr std::int64_t kRoot = 0;
  // Naming the owner helps when access was denied and the file is someone else's. A negative id
  // counts as unknown, and a user's own file gets the short answer too, since changing its owner
  // would not help.
  if (target.status.error_number != platform::kAccessDenied || target.owner < 0 ||
      target.user < 0 || target.owner == target.user) {
    return "this user may not write it";
  }
  // The mask drops the file type bits: 0100644 becomes 0644, shown as "0644". At most four octal
  // digits remain, which fit with the terminating null.
  char mode[8];
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(target.mode & 07777));
  std::string words = "owned by " + UserWords(target.owner) + ", mode " + mode +
                      ", which this user, " + UserWords(target.user) + ", may not write; ";
  // The board's user (the directory's owner, when not root) owns it: this
  // run is another user's. Else it is another's in the board's directory,
  // as a file made by a run as root is, which the board's runs cannot
  // replace until it is theirs again.
  if (target.owner == target.directory_owner && target.owner != kRoot) {
    // Root is left out of this branch so that nobody is told to run as root: a root-owned file in
    // root's directory gets the advice below.
    return words + "run as its owner, the board's user";
  }
  return words + "give it to the board's user and run as that user";
}

std::string HistoryTargetWords(const platform::BulletinTarget& target) {
  using platform::TargetReason;
  // Two cases meet here: a refused target has an error number to explain, while an accepted one
  // that would be written in place has none. The second borrows the access denied words and adds
  // why a whole replacement is impossible.
  if (!target.status.ok()) return TargetWords(target);
  const std::string cause = CauseWords(platform::kAccessDenied);
  switch (target.reason) {
    case TargetReason::kOtherHardLinks:
      return cause + ", it has other hard links, and a history is only ever replaced whole";
    case TargetReason::kDirectoryNotWritable:
      return cause + ", this user may not make a file in its directory, where the new history " +
             "is made";
    default:
      return cause + ", not a regular file";
  }
}

// The constants share one switch, so their values must all differ or it will not compile. A number
// without a case is shown as it is.
std::string CauseWords(int error_number) {
  switch (error_number) {
    case platform::kFileNotFound:
      return "file not found";
    case platform::kPathNotFound:
      return "path not found";
    case platform::kTooManyOpenFiles:
      return "too many open files";
    case platform::kAccessDenied:
      return "access denied";
    case platform::kSharingViolation:
      return "sharing violation, another node holds the file";
    case platform::kShortRead:
      return "the file ends too soon";
    case platform::kDiskFull:
      return "disk full";
    case platform::kWriteProtected:
      return "write-protected disk";
    case platform::kDriveNotReady:
      return "drive not ready";
    case platform::kWriteFault:
      return "write fault";
    case platform::kReadFault:
      return "read fault";
    case platform::kGeneralFailure:
      return "general failure";
    case kOutOfMemory:
      return "out of memory";
    case kFloatOverflow:
      return "a total grows beyond the range of a double";
    case kFloatInvalid:
      return "a total or a key is not a number";
    case kInternalFailure:
      return "a fault of the program";
    case kUserBreakExit:
      return "stopped by Ctrl-C";
    default:
      return "error " + std::to_string(error_number);
  }
}

// The two names are compared as given, before escaping or changing separators. With "TOP.TXT",
// "/bbs/top.txt" and "disk full", a system that uses '/' shows "TOP.TXT (/bbs/top.txt): disk
// full"; an empty or equal path drops the brackets.
std::string FileStopWords(const std::string& name, const std::string& mapped,
                          const std::string& cause) {
  std::string words = Shown(name);
  // A path of this system, with its separators throughout: only its drive
  // may have been mapped.
  if (!mapped.empty() && mapped != name) {
    words += " (" + Shown(platform::SystemSeparators(mapped)) + ")";
  }
  return words + ": " + cause;
}

// Kinds that need no file are answered first. The rest go by subsystem, where a `break` means that
// no culprit was found there and the general checks after the switch decide.
std::string PlanStopWords(const CommandLine& line, const RunPlan& plan) {
  const PlanStop& stop = plan.stop;
  switch (stop.kind) {
    case PlanStop::Kind::kNone:
    case PlanStop::Kind::kWaitsForWriter:  // --check's alone
      return {};
    case PlanStop::Kind::kSyntax:
      return "wrong command line: NODE COUNT MODE OUTFILE [COUNT MODE OUTFILE]... expected";
    case PlanStop::Kind::kWrongTemplate:
    case PlanStop::Kind::kWrongArgument:
    case PlanStop::Kind::kBadHistory:
      // The message was composed when the stop was planned, so it just needs escaping.
      return Shown(stop.message);
    case PlanStop::Kind::kNoUserFile:
    case PlanStop::Kind::kStop:
      break;
  }
  const host::UserFileLocation& location = plan.location;
  const int number = stop.stop.number;
  switch (stop.stop.subsystem) {
    case Subsystem::kTemplate: {
      const std::string name = line.template_file.value_or(std::string());
      // An unmapped drive is inferred from three signs together: no path was found, the name has a
      // drive letter, and the number is path not found. That number alone could equally mean a
      // missing directory.
      if (plan.run_template.path.empty() && host::DriveLetter(name) != 0 &&
          number == platform::kPathNotFound) {
        return FileStopWords(name, {}, Unmapped(host::DriveLetter(name)));
      }
      return FileStopWords(name, plan.run_template.path, CauseWords(number));
    }
    case Subsystem::kExcludedUsers:
      // The first step whose read failed is the one named. An unmapped name is recognised here
      // through its failed read status, so that status must be set for it as well.
      for (const ExcludeFileStep& step : plan.exclude_files) {
        if (step.read.ok()) continue;
        if (!step.mapped.status.ok()) {
          return FileStopWords(step.name, {}, Unmapped(step.mapped.unmapped_drive));
        }
        return FileStopWords(step.name, step.mapped.path, CauseWords(step.read.error_number));
      }
      break;
    case Subsystem::kHostConfig: {
      if (location.unmapped_drive != 0) {
        return FileStopWords(ConfigName(line), {}, Unmapped(location.unmapped_drive));
      }
      std::string cause = CauseWords(number);
      // For this file the useful fact is the size a run needs, so it replaces the general
      // short-read words.
      if (number == platform::kShortRead) {
        cause = "shorter than the " + std::to_string(host::kConfigBlockSize) + " bytes a run reads";
      }
      return FileStopWords(ConfigName(line), location.config_path, cause);
    }
    case Subsystem::kHistory:
      // The checks follow the order in which the history can fail: its name, its lock, its place,
      // and last the number itself.
      if (!plan.history.mapped.status.ok()) {
        return FileStopWords(plan.history.name, {}, Unmapped(plan.history.mapped.unmapped_drive));
      }
      // The lock beside it, which the run takes first.
      if (!plan.history.waited.status.ok()) {
        return FileStopWords(plan.history.name + ".lock", plan.history.mapped.path + ".lock",
                             LockWaitWords(plan.history.waited));
      }
      // Its place, where it cannot be replaced whole.
      if (const std::optional<platform::BulletinTarget>& target = plan.history.target;
          plan.history.changes && target && target->write != platform::BulletinWrite::kCreate &&
          target->write != platform::BulletinWrite::kReplace) {
        // This applies when the run would change the history; one that leaves it alone is not held
        // to a replaceable target and falls to the number below.
        return FileStopWords(plan.history.name, plan.history.mapped.path,
                             HistoryTargetWords(*target));
      }
      return FileStopWords(plan.history.name, plan.history.mapped.path, CauseWords(number));
    case Subsystem::kBulletin:
      // Lists are asked in plan order, and the first with something to say gives the answer.
      for (const PlannedList& list : plan.lists) {
        std::string words = BulletinWords(list);
        if (!words.empty()) return words;
      }
      break;
    default:
      break;
  }
  // An empty path means users.dat was never located, so there is no open error to quote: the cause
  // is the unmapped drive or, failing that, path not found.
  if (stop.kind == PlanStop::Kind::kNoUserFile) {
    if (location.user_file.empty()) {
      return FileStopWords(UserFileName(location), {},
                           location.unmapped_drive != 0 ? Unmapped(location.unmapped_drive)
                                                        : CauseWords(platform::kPathNotFound));
    }
    return FileStopWords(UserFileName(location), location.user_file,
                         CauseWords(plan.users_opened.error_number));
  }
  // This test guards the dereference in ScanStopWords, and a scan that ended without a cause
  // leaves the stop to the general words.
  if (plan.scanned && plan.scanned->stop.cause != scan::StopCause::kNone) {
    return ScanStopWords(plan);
  }
  return RunStopWords(stop.stop);
}

// Rows are read back from users.dat during the write, so `read_back_failed` decides which file is
// blamed for the same status.
std::string WriteStopWords(const RunPlan& plan, const PlannedList& list,
                           const bulletin::WrittenBulletin& written) {
  const platform::Status& status = written.status;
  if (written.read_back_failed) {
    return FileStopWords(UserFileName(plan.location), plan.location.user_file,
                         "reading a row back: " + CauseWords(status.error_number));
  }
  // The target's path is preferred once the target has been looked at; before that, the mapped
  // path is the best known.
  return FileStopWords(list.options.output_name, list.target ? list.target->path : list.mapped.path,
                       CauseWords(status.error_number));
}

// The break must be tested first. StopOnBreak throws it with the driver subsystem and the write
// operation, so the console test would otherwise turn it into "the console: stopped by Ctrl-C".
std::string RunStopWords(const RunStop& stop) {
  if (stop.user_break) return CauseWords(kUserBreakExit);
  if (stop.subsystem == Subsystem::kDriver &&
      stop.operation == StopOperation(platform::Operation::kWrite)) {
    return "the console: " + CauseWords(stop.number);
  }
  return CauseWords(stop.number);
}

}  // namespace driver
