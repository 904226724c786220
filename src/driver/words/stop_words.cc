/*
 * Turns error numbers, write targets and read-pass stops into sentences. CauseWords gives the bare
 * cause of a number, and TellTarget, TellScanStop and RunStopWords build on it, adding what they
 * know of the file, the record or the user. TellTarget and TellScanStop fill the texts for their
 * different readers in one switch, so that a new reason or cause is worded once for them together.
 * Nothing is kept between calls, and the tests compare the texts letter for letter, so a changed
 * word here needs the same change there.
 */
#include "driver/words/stop_words.h"

#include <cstdint>
#include <cstdio>

#include "driver/words/exit_codes.h"
#include "driver/words/shown_text.h"
#include "host/user_record.h"
#include "platform/files.h"
#include "platform/path_facts.h"
#include "platform/write_target.h"

namespace driver {

std::string UnmappedWords(char letter) {
  // Built from its parts in one room: g++ 12 misreads the sum of a literal
  // and a char as an overflow.
  const char tail[] = {letter, ':'};
  std::string words = "no --drive maps drive ";
  // `tail` has no terminating NUL, so its length must be passed along; appended as a C string it
  // would be read past its end.
  words.append(tail, sizeof tail);
  return words;
}

std::string RecordWords(std::int64_t record) {
  // The cast keeps the product in signed 64 bits whatever type the record size has, so offsets
  // beyond 4 GB come out right.
  return "record " + std::to_string(record) + " (at byte " +
         std::to_string(record * static_cast<std::int64_t>(host::kUserRecordSize)) + ")";
}

std::string UserWords(std::int64_t user) {
  const std::string name = platform::UserName(user);
  const std::string number = "uid " + std::to_string(user);
  return name.empty() ? number : name + " (" + number + ")";
}

std::string NotWritableWords(const platform::BulletinTarget& target) {
  constexpr std::int64_t kRoot = 0;
  // The long form needs a plain access denial and two known, different users. A negative id counts
  // as unknown, and when the owner is this user, advice to run as the owner would be pointless.
  if (target.status.error_number != platform::kAccessDenied || target.owner < 0 ||
      target.user < 0 || target.owner == target.user) {
    return "this user may not write it";
  }
  char mode[8];
  // The mask drops the file type bits, so 0100644 prints as 0644. What is left has at most four
  // octal digits, which fit `mode` with their NUL.
  std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(target.mode & 07777));
  std::string words = "owned by " + UserWords(target.owner) + ", mode " + mode +
                      ", which this user, " + UserWords(target.user) + ", may not write; ";
  // The board's user (the directory's owner, when not root) owns it: this
  // run is another user's. Else it is another's in the board's directory,
  // as a file made by a run as root is, which the board's runs cannot
  // replace until it is theirs again.
  if (target.owner == target.directory_owner && target.owner != kRoot) {
    return words + "run as its owner, the board's user";
  }
  return words + "give it to the board's user and run as that user";
}

// Defaults are set first, and each case overwrites only what it words differently. The caller must
// look at the target's status before choosing a text: `refused` is filled even for a target that
// can be written, and `history` has its default even for a new or an existing regular file, where
// a history can be replaced whole.
TargetTold TellTarget(const platform::BulletinTarget& target, const std::string& looked) {
  using platform::TargetReason;
  const std::string cause = CauseWords(target.status.error_number);
  const std::string denied = CauseWords(platform::kAccessDenied);
  TargetTold told;
  told.refused = cause;
  // This default serves the FIFO, device and open descriptor cases, which set only `check`.
  told.history = denied + ", not a regular file";
  // There is no default label, so a compiler that warns of unhandled enumerators points here when
  // a reason is added; until it has a case, its `check` stays empty.
  switch (target.reason) {
    case TargetReason::kNewFile:
      told.check = "created: the new bulletin gets its name once it is complete";
      break;
    case TargetReason::kExistingFile:
      told.check = "replaced whole: the new bulletin is renamed over it once it is complete";
      break;
    case TargetReason::kOtherHardLinks:
      told.history =
          denied + ", it has other hard links, and a history is only ever replaced whole";
      told.check =
          "written in place, not atomically: it has other hard links, and every name shows the "
          "new bulletin";
      break;
    case TargetReason::kDirectoryNotWritable:
      told.history = denied + ", this user may not make a file in its directory, where the new " +
                     "history is made";
      told.check = "written in place, not atomically: this user may write it but not its directory";
      break;
    case TargetReason::kNotARegularFile:
      told.check =
          "written as it stands: a FIFO or a character device; whether it takes every byte is "
          "known only when written";
      break;
    case TargetReason::kOpenStream:
      told.check = "written to descriptor " + std::to_string(target.descriptor) +
                   ", which the program already has open; whether it takes every byte is known "
                   "only when written";
      break;
    case TargetReason::kEmptyName:
      told.refused = "an empty name";
      told.check = "refused: the name is empty";
      break;
    case TargetReason::kNotFound:
      told.check = "refused: the name leads nowhere (" + looked + ")";
      break;
    case TargetReason::kHostFile:
      told.refused = cause + ", it is the host's config.NODE or users.dat";
      told.check = "refused: it is config.NODE or users.dat under another name";
      break;
    case TargetReason::kUntrustedLink:
      told.refused = cause + ", a symbolic link another user made";
      told.check =
          "refused: a symbolic link owned by another user (only links of this user, of root or "
          "of the owner of the file they lead to are followed)";
      break;
    case TargetReason::kBlockDevice:
      told.refused = cause + ", it is a block device";
      told.check = "refused: a block device";
      break;
    case TargetReason::kDirectory:
      told.refused = cause + ", it is a directory";
      told.check = "refused: a directory";
      break;
    case TargetReason::kNotWritable:
      told.refused = cause + ", " + NotWritableWords(target);
      told.check = "refused: " + NotWritableWords(target);
      break;
    case TargetReason::kNewFileRefused:
      told.refused = cause + ", this user may not make a file in its directory";
      // Only an access denial can be laid to this user's rights. With another number, such as 150
      // for a write-protected disk, `check` gives the number and blames no one, while `refused`
      // keeps the same clause after either cause.
      told.check = target.status.error_number == platform::kAccessDenied
                       ? "refused: this user may not write its directory " +
                             Shown(target.directory) + ", where the new bulletin would be made"
                       : "refused: its directory " + Shown(target.directory) +
                             " takes no new file (error " +
                             std::to_string(target.status.error_number) + ")";
      break;
    case TargetReason::kStreamNotOpen:
      told.check = "refused: a descriptor the program does not have open";
      break;
    case TargetReason::kStreamNotWritable:
      told.check = "refused: a descriptor open for reading only";
      break;
    case TargetReason::kLookupFailed:
      told.check = "refused: " + looked;
      break;
  }
  // Refused as any file of the run is: the history's words are the refusal's.
  if (!target.status.ok()) told.history = told.refused;
  return told;
}

// The number passes through unchanged into `stop`, where it is also the exit code; the case
// chooses the subsystem and, except for users.dat, the operation. For kNone `stop` keeps its
// default number 0 and `cause` stays empty.
ScanStopTold TellScanStop(const scan::ScanStop& stop) {
  ScanStopTold told;
  // A negative record means that the stop belongs to no record. Record 0 is a real one and is told
  // as "at record 0 (at byte 0)".
  const std::string at = stop.record >= 0 ? " at " + RecordWords(stop.record) : std::string();
  const std::string number = " (error " + std::to_string(stop.number) + ")";
  switch (stop.cause) {
    case scan::StopCause::kNone:
      told.check = "goes through";
      break;
    case scan::StopCause::kTotals:
      told.stop = RunStop{stop.number, Subsystem::kDriver, Operation::kAdd};
      told.cause = CauseWords(stop.number);
      told.check = "stops" + at +
                   (stop.number == kFloatOverflow
                        ? ": a total grows beyond the range of a double"
                        : ": a total is not a number (infinities of opposite signs meet)") +
                   number;
      break;
    case scan::StopCause::kKeyCompare:
      // The number can be the same 207 as for a total, and `cause` then reads the same; the
      // subsystem, the operation and `check` tell the two apart.
      told.stop = RunStop{stop.number, Subsystem::kRanking, Operation::kCompare};
      told.cause = CauseWords(stop.number);
      told.check =
          "stops" + at + ": the ranking compares a key that is not a number (NaN)" + number;
      break;
    case scan::StopCause::kMemory:
      told.stop = RunStop{stop.number, Subsystem::kRanking, Operation::kAllocate};
      told.cause = CauseWords(stop.number);
      told.check = "stops: no memory for the lists' tables" + number;
      break;
    case scan::StopCause::kUserFile:
      // Here the operation comes from the stop itself, since it is the failed file operation and
      // not a step of the run's own.
      told.stop = RunStop{stop.number, Subsystem::kUserFile, StopOperation(stop.operation)};
      told.cause = stop.number == platform::kShortRead ? "users.dat ends inside the record"
                                                       : CauseWords(stop.number);
      told.check = "stops" + at +
                   (stop.number == platform::kShortRead
                        ? ": the record is cut short, users.dat ends inside it"
                        : ": reading users.dat fails") +
                   number;
      break;
  }
  return told;
}

// The labels come from both platform and driver constants and must stay distinct, as two equal
// values in one switch do not compile. A number without a case still gives usable words: 42
// becomes "error 42".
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

std::string FileStopWords(const std::string& name, const std::string& mapped,
                          const std::string& cause) {
  std::string words = Shown(name);
  // A path of this system, with its separators throughout: only its drive
  // may have been mapped.
  if (!mapped.empty() && mapped != name) {
    // The separators are changed before Shown adds its \xNN escapes, whose backslashes could
    // otherwise be taken for separators.
    words += " (" + Shown(platform::SystemSeparators(mapped)) + ")";
  }
  return words + ": " + cause;
}

std::string RunStopWords(const RunStop& stop) {
  // A break is told first, whatever number, subsystem and operation the stop carries.
  if (stop.user_break) return CauseWords(kUserBreakExit);
  // A failed write under kDriver is one to the console, which the bare cause would not tell. Other
  // kDriver stops, such as a total's overflow under kAdd, need no such prefix.
  if (stop.subsystem == Subsystem::kDriver &&
      stop.operation == StopOperation(platform::Operation::kWrite)) {
    return "the console: " + CauseWords(stop.number);
  }
  return CauseWords(stop.number);
}

}  // namespace driver
