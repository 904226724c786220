/*
 * Predicts what a run would do with the bulletin's name and writes it down as facts. The name goes
 * through the drive mappings, then to the bulletin code's own decision, and the target that comes
 * back is put into words. Two further looks at the file system come before the general wording,
 * for refusals that the decision does not show. A refusal leaves both a line to read and a stop on
 * the shared report, and the two have to agree.
 */
#include "driver/check_bulletin.h"

#include <cstdint>

#include "bulletin/bulletin_target.h"
#include "driver/path_report.h"
#include "driver/shown_text.h"
#include "host/dos_drives.h"
#include "platform/path_facts.h"
#include "platform/process.h"

namespace driver {

namespace {

// Chooses the sentence from the reason alone, while the caller reads target.write to see whether
// the run stops. A new kind of refusal therefore needs a sentence here and kRefused in the target.
// `path` serves only the last line; the other cases take their names from the target.
std::string WriteText(const platform::BulletinTarget& target, const std::string& path) {
  using platform::TargetReason;
  // Without a default, a compiler that checks switches over enums can point out a reason that has
  // no sentence.
  switch (target.reason) {
    case TargetReason::kNewFile:
      return "created: the new bulletin gets its name once it is complete";
    case TargetReason::kExistingFile:
      return "replaced whole: the new bulletin is renamed over it once it is complete";
    case TargetReason::kOtherHardLinks:
      return "written in place, not atomically: it has other hard links, and every name shows "
             "the new bulletin";
    case TargetReason::kDirectoryNotWritable:
      return "written in place, not atomically: this user may write it but not its directory";
    case TargetReason::kNotARegularFile:
      return "written as it stands: a FIFO or a character device";
    case TargetReason::kOpenStream:
      return "written to descriptor " + std::to_string(target.descriptor) +
             ", which the program already has open";
    case TargetReason::kEmptyName:
      return "refused: the name is empty";
    case TargetReason::kNotFound:
      return "refused: the name leads nowhere (" +
             WhatIsThere(target.path, platform::LookAtPath(target.path), {}) + ")";
    case TargetReason::kHostFile:
      return "refused: it is config.NODE or users.dat under another name";
    case TargetReason::kUntrustedLink:
      return "refused: a symbolic link owned by another user (only links of this user, of root "
             "or of the owner of the file they lead to are followed)";
    case TargetReason::kBlockDevice:
      return "refused: a block device";
    case TargetReason::kDirectory:
      return "refused: a directory";
    case TargetReason::kNotWritable:
      return "refused: this user may not write it";
    case TargetReason::kNewFileRefused:
      // A denied directory is told in words alone; for another failure the number is the only clue
      // to its cause, so it is printed.
      if (target.status.error_number == platform::kAccessDenied) {
        return "refused: this user may not write its directory " + Shown(target.directory) +
               ", where the new bulletin would be made";
      }
      return "refused: its directory " + Shown(target.directory) + " takes no new file (error " +
             std::to_string(target.status.error_number) + ")";
    case TargetReason::kStreamNotOpen:
      return "refused: a descriptor the program does not have open";
    case TargetReason::kStreamNotWritable:
      return "refused: a descriptor open for reading only";
    case TargetReason::kLookupFailed:
      // A failed lookup has no fixed text, so it leaves the switch for the line built from its
      // status.
      break;
  }
  return "refused: " + WhyNot(path, target.status);
}

// What the decision leaves to the moment of writing: a socket refuses to
// be opened, a FIFO waits for its reader, and in a sticky directory only
// the owners may replace another user's file.
void CheckBulletinWrite(Report& report, const platform::BulletinTarget& target,
                        const std::string& path) {
  // kDevice alone does not tell a socket from a FIFO, so the kind is looked up. A character device
  // matches neither and goes on to the general line.
  if (target.write == platform::BulletinWrite::kDevice) {
    platform::PathFacts facts = platform::LookAtPath(target.path);
    if (facts.kind == platform::PathKind::kSocket) {
      // Opening a socket is a drive's general failure.
      Fact(report, "bulletin write",
           "refused when it is opened: a socket, which cannot be opened as a file (error " +
               std::to_string(platform::kGeneralFailure) + ")");
      // The target is kDevice, not kRefused, so the test at the end would miss this stop. It is
      // recorded here, and the return keeps out a second "bulletin write" line.
      WouldStop(report, platform::Failure(platform::kGeneralFailure, platform::Operation::kOpen),
                Subsystem::kBulletin);
      return;
    }
    if (facts.kind == platform::PathKind::kFifo) {
      // Waiting is not a failure, so no stop is recorded.
      Fact(report, "bulletin write",
           "written as it stands: a FIFO; a run waits, however long, until a reader has it open");
      return;
    }
  }
  if (target.write == platform::BulletinWrite::kReplace && !target.directory.empty()) {
    platform::PathFacts directory = platform::LookAtPath(target.directory);
    platform::PathFacts file = platform::LookAtPath(target.path);
    std::uint32_t me = platform::EffectiveUser();
    // For user 1000, a directory of user 0 and a file of user 1001 meet this test. It does not
    // apply if either belongs to 1000 or the user is privileged. An unknown owner proves nothing,
    // so that case also gets the general line.
    if (directory.sticky && file.owner_known && directory.owner_known &&
        !platform::PrivilegedUser() && file.owner != me && directory.owner != me) {
      Fact(report, "bulletin write",
           "refused when it is put in place: " + Shown(target.directory) +
               " is a sticky directory and the bulletin belongs to user " +
               std::to_string(file.owner) +
               ", so only that user, the directory's owner or root may replace it (error " +
               std::to_string(platform::kAccessDenied) + ")");
      WouldStop(report, platform::Failure(platform::kAccessDenied, platform::Operation::kRename),
                Subsystem::kBulletin);
      return;
    }
  }
  Fact(report, "bulletin write", WriteText(target, path));
  if (target.write == platform::BulletinWrite::kRefused) {
    WouldStop(report, target.status, Subsystem::kBulletin);
  }
}

}  // namespace

// The target is returned even when the write is refused, so a caller may not take a value for
// success.
std::optional<platform::BulletinTarget> CheckBulletin(
    Report& report, const CommandLine& line, const std::string& name,
    std::span<const platform::FileId> host_files) {
  host::MappedName mapped = host::MapDrive(line.drives, name);
  // Without a mapping there is no path to decide on, so the lines end here with the name as it was
  // given.
  if (!mapped.status.ok()) {
    Fact(report, "bulletin", Shown(name));
    Fact(report, "bulletin write", "refused: " + Unmapped(mapped.unmapped_drive));
    WouldStop(report, mapped.status, Subsystem::kBulletin);
    return std::nullopt;
  }
  platform::BulletinTarget target = bulletin::DecideBulletinTarget(mapped.path, host_files);
  // A target without a path falls back to the mapped name, so that the lines below have one to
  // show.
  std::string path = target.path.empty() ? mapped.path : target.path;
  if (path != name) Fact(report, "bulletin (as given)", Shown(name));
  Fact(report, "bulletin", Shown(path));
  // Judged on the mapped name, not on the path the decision arrived at.
  NoteIfRelative(report, line, "bulletin", platform::SystemSeparators(mapped.path));
  if (target.write != platform::BulletinWrite::kStream) {
    // The answer is yes only when the part that exists is the whole path. An empty path is ruled
    // out first, since it would equal an empty part.
    bool exists = !path.empty() && platform::ExistingPart(path) == path;
    Fact(report, "bulletin exists", exists ? "yes" : "no");
  }
  CheckBulletinWrite(report, target, path);
  return target;
}

}  // namespace driver
