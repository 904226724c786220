/*
 * Tells what a run would do with one list's bulletin, from the decision already recorded in the
 * plan, and adds it to the report as lines. ReportBulletin settles which name to show and whether
 * the bulletin exists, then leaves the write itself to ReportBulletinWrite: a stop that is already
 * certain, a wait on a FIFO, or the ordinary words with a note on lost mode bits. Only the certain
 * stop goes back to the caller as a RunStop; the other outcomes are just lines.
 */
#include "driver/check/check_bulletin.h"

#include <cstdint>

#include "bulletin/bulletin_target.h"
#include "driver/check/path_report.h"
#include "driver/words/shown_text.h"
#include "driver/words/stop_words.h"
#include "host/dos_drives.h"

namespace driver {

namespace {

// How the bulletin is written, or why not. A name that leads nowhere is
// told by what the decision's look found there.
std::string WriteText(const platform::BulletinTarget& target, const std::string& path,
                      const PathLook& look) {
  using platform::TargetReason;
  // Stays empty unless the name led nowhere, so TellTarget gets extra words only for the two
  // reasons below.
  std::string looked;
  if (target.reason == TargetReason::kNotFound) {
    // No case matches are passed, so a missing name is told by which part of the path exists and
    // which does not, never by names that differ in case.
    looked = WhatIsThere(target.path, target.looked, {});
  } else if (target.reason == TargetReason::kLookupFailed) {
    looked = WhyNot(path, target.status, look);
  }
  return TellTarget(target, looked).check;
}

// Another user's bulletin that keeps its owner but loses bits of its mode.
void ReportKeptMode(Report& report, const platform::BulletinTarget& target) {
  constexpr std::uint32_t kSetUser = 04000;
  constexpr std::uint32_t kSetGroup = 02000;
  if (target.lost_mode_bits == 0) return;
  std::string lost;
  if ((target.lost_mode_bits & kSetUser) != 0) lost = "setuid bit";
  // Bits 06000 pass both tests and give "setuid and setgid bits"; 02000 alone finds `lost` still
  // empty and gives "setgid bit".
  if ((target.lost_mode_bits & kSetGroup) != 0) {
    lost = lost.empty() ? "setgid bit" : "setuid and setgid bits";
  }
  Fact(report, "bulletin mode",
       "it belongs to user " + std::to_string(target.owner) +
           " and this process may not set another user's mode (no CAP_FOWNER): the new "
           "bulletin keeps its owner and mode but its " +
           lost + ", which giving it back clears");
}

}  // namespace

std::string WriteStopText(const platform::BulletinTarget& target, const char* file) {
  const std::string error = "(error " + std::to_string(target.stop.status.error_number) + ")";
  switch (target.stop.reason) {
    case platform::WriteStopReason::kSocket:
      return "refused when it is opened: a socket, which cannot be opened as a file " + error;
    case platform::WriteStopReason::kAlwaysFull:
      return "refused when it is written: a device that takes no byte, as a full disk " + error;
    case platform::WriteStopReason::kNoControllingTerminal:
      return "refused when it is opened: the controlling terminal, which this process has not " +
             error;
    case platform::WriteStopReason::kStickyDirectory:
      return "refused when it is put in place: " + Shown(target.directory) +
             " is a sticky directory and the " + file + " belongs to user " +
             std::to_string(target.owner) +
             ", so only that user, the directory's owner or root may replace it " + error;
    // There is no default, so a compiler that checks switches over enums can point out a new
    // reason that has no words yet; kNone itself ends in the empty string.
    case platform::WriteStopReason::kNone:
      break;
  }
  return {};
}

namespace {

// What the decision leaves to the moment of writing, as it recorded it.
std::optional<RunStop> ReportBulletinWrite(Report& report, const platform::BulletinTarget& target,
                                           const std::string& path, const PathLook& look) {
  // A certain stop is told first and ends the matter: how the bulletin would be written and what
  // mode it would keep no longer count. The returned stop takes its number from the same status as
  // the words.
  if (target.stop.reason != platform::WriteStopReason::kNone) {
    Fact(report, "bulletin write", WriteStopText(target, "bulletin"));
    return RunStop{target.stop.status.error_number, Subsystem::kBulletin,
                   StopOperation(target.stop.status.operation)};
  }
  if (target.waits_for_reader) {
    Fact(report, "bulletin write",
         "written as it stands: a FIFO; a run waits, however long, until a reader has it open");
    // Waiting is no failure, so the caller gets no stop, however long the run would stand there.
    return std::nullopt;
  }
  Fact(report, "bulletin write", WriteText(target, path, look));
  ReportKeptMode(report, target);
  return std::nullopt;
}

}  // namespace

std::optional<RunStop> ReportBulletin(Report& report, const CommandLine& line,
                                      const PlannedList& list) {
  const std::string& name = list.options.output_name;
  // Everything after this block dereferences the target, so a list without one must leave here,
  // with the unmapped drive as its explanation.
  if (!list.target) {
    Fact(report, "bulletin", Shown(name));
    Fact(report, "bulletin write", "refused: " + Unmapped(list.mapped.unmapped_drive));
    return std::nullopt;
  }
  const platform::BulletinTarget& target = *list.target;
  std::string path = target.path.empty() ? list.mapped.path : target.path;
  // The name as typed gets its own line only when mapping changed it; the "bulletin" line shows
  // the path in use.
  if (path != name) Fact(report, "bulletin (as given)", Shown(name));
  Fact(report, "bulletin", Shown(path));
  NoteIfRelative(report, line, "bulletin", target.given);
  if (target.write != platform::BulletinWrite::kStream) {
    Fact(report, "bulletin exists", target.exists ? "yes" : "no");
  }
  return ReportBulletinWrite(report, target, path, list.look);
}

}  // namespace driver
