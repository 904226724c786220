#include "driver/check/check_bulletin.h"

#include <cstdint>

#include "bulletin/bulletin_target.h"
#include "driver/check/path_report.h"
#include "driver/words/shown_text.h"
#include "driver/words/stop_words.h"
#include "host/dos_drives.h"
#include "platform/files.h"
#include "platform/path_facts.h"
#include "platform/process.h"

namespace driver {

namespace {

// How the bulletin is written, or why not. Only a look now says what a
// name that leads nowhere, or whose lookup failed, meets.
std::string WriteText(platform::FileSystem& fs, const platform::BulletinTarget& target,
                      const std::string& path) {
  using platform::TargetReason;
  std::string looked;
  if (target.reason == TargetReason::kNotFound) {
    looked = WhatIsThere(target.path, fs.LookAtPath(target.path), {});
  } else if (target.reason == TargetReason::kLookupFailed) {
    looked = WhyNot(fs, path, target.status);
  }
  return TellTarget(target, looked).check;
}

// Another user's bulletin keeps its owner: it is given away before its
// mode is set. Without the right to set another user's mode the run takes
// it back, sets the mode and gives it away again, which clears setuid (and
// setgid where its group may run it).
void ReportKeptMode(Report& report, const platform::BulletinTarget& target) {
  constexpr std::uint32_t kSetUser = 04000;
  constexpr std::uint32_t kSetGroup = 02000;
  constexpr std::uint32_t kGroupRuns = 00010;
  if (target.write != platform::BulletinWrite::kReplace || target.owner < 0) return;
  const platform::ProcessRights rights = report.file_system->RightsOfThisProcess();
  if (static_cast<std::uint32_t>(target.owner) == report.file_system->EffectiveUser() ||
      !rights.give_files_away || rights.act_as_any_owner) {
    return;
  }
  std::string lost;
  if ((target.mode & kSetUser) != 0) lost = "setuid bit";
  if ((target.mode & kSetGroup) != 0 && (target.mode & kGroupRuns) != 0) {
    lost = lost.empty() ? "setgid bit" : "setuid and setgid bits";
  }
  if (lost.empty()) return;
  Fact(report, "bulletin mode",
       "it belongs to user " + std::to_string(target.owner) +
           " and this process may not set another user's mode (no CAP_FOWNER): the new "
           "bulletin keeps its owner and mode but its " +
           lost + ", which giving it back clears");
}

// A device whose every write fails for want of room.
RunStop AlwaysFull(Report& report) {
  Fact(report, "bulletin write",
       "refused when it is written: a device that takes no byte, as a full disk (error " +
           std::to_string(platform::kDiskFull) + ")");
  return RunStop{platform::kDiskFull, Subsystem::kBulletin,
                 StopOperation(platform::Operation::kWrite)};
}

// What the decision leaves to the moment of writing: a socket refuses to
// be opened, a FIFO waits for its reader, and in a sticky directory only
// the owners may replace another user's file.
std::optional<RunStop> ReportBulletinWrite(Report& report, const platform::BulletinTarget& target,
                                           const std::string& path) {
  if (target.write == platform::BulletinWrite::kDevice) {
    platform::PathFacts facts = report.file_system->LookAtPath(target.path);
    if (facts.kind == platform::PathKind::kSocket) {
      // Opening a socket is a drive's general failure.
      Fact(report, "bulletin write",
           "refused when it is opened: a socket, which cannot be opened as a file (error " +
               std::to_string(platform::kGeneralFailure) + ")");
      return RunStop{platform::kGeneralFailure, Subsystem::kBulletin,
                     StopOperation(platform::Operation::kOpen)};
    }
    if (facts.kind == platform::PathKind::kFifo) {
      Fact(report, "bulletin write",
           "written as it stands: a FIFO; a run waits, however long, until a reader has it open");
      return std::nullopt;
    }
    if (facts.device == platform::KnownDevice::kAlwaysFull) return AlwaysFull(report);
    if (facts.device == platform::KnownDevice::kControllingTerminal) {
      // Opened for reading, not a byte read: what the run's open would say.
      platform::File terminal;
      platform::Status opened = report.file_system->OpenForReading(target.path, terminal);
      if (!opened.ok()) {
        Fact(report, "bulletin write",
             "refused when it is opened: the controlling terminal, which this process has not "
             "(error " +
                 std::to_string(opened.error_number) + ")");
        return RunStop{opened.error_number, Subsystem::kBulletin,
                       StopOperation(platform::Operation::kOpen)};
      }
    }
  }
  if (target.write == platform::BulletinWrite::kStream &&
      report.file_system->DeviceOfDescriptor(target.descriptor) ==
          platform::KnownDevice::kAlwaysFull) {
    return AlwaysFull(report);
  }
  if (target.write == platform::BulletinWrite::kReplace && !target.directory.empty()) {
    platform::PathFacts directory = report.file_system->LookAtPath(target.directory);
    platform::PathFacts file = report.file_system->LookAtPath(target.path);
    std::uint32_t me = report.file_system->EffectiveUser();
    const platform::ProcessRights rights = report.file_system->RightsOfThisProcess();
    if (directory.sticky && file.owner_known && directory.owner_known && !rights.act_as_any_owner &&
        file.owner != me && directory.owner != me) {
      Fact(report, "bulletin write",
           "refused when it is put in place: " + Shown(target.directory) +
               " is a sticky directory and the bulletin belongs to user " +
               std::to_string(file.owner) +
               ", so only that user, the directory's owner or root may replace it (error " +
               std::to_string(platform::kAccessDenied) + ")");
      return RunStop{platform::kAccessDenied, Subsystem::kBulletin,
                     StopOperation(platform::Operation::kRename)};
    }
  }
  Fact(report, "bulletin write", WriteText(*report.file_system, target, path));
  ReportKeptMode(report, target);
  return std::nullopt;
}

}  // namespace

std::optional<RunStop> ReportBulletin(Report& report, const CommandLine& line,
                                      const PlannedList& list) {
  const std::string& name = list.options.output_name;
  if (!list.target) {
    Fact(report, "bulletin", Shown(name));
    Fact(report, "bulletin write", "refused: " + Unmapped(list.mapped.unmapped_drive));
    return std::nullopt;
  }
  const platform::BulletinTarget& target = *list.target;
  std::string path = target.path.empty() ? list.mapped.path : target.path;
  if (path != name) Fact(report, "bulletin (as given)", Shown(name));
  Fact(report, "bulletin", Shown(path));
  NoteIfRelative(report, line, "bulletin", platform::SystemSeparators(list.mapped.path));
  if (target.write != platform::BulletinWrite::kStream) {
    bool exists = !path.empty() && report.file_system->ExistingPart(path) == path;
    Fact(report, "bulletin exists", exists ? "yes" : "no");
  }
  return ReportBulletinWrite(report, target, path);
}

}  // namespace driver
