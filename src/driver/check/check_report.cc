/*
 * Holds the pieces that the parts of --check share: facts are appended to the report's text line
 * by line, while the first stop found sets its exit code and message. A nonzero exit code is the
 * mark that a stop is already recorded, so the functions that record one must be called in the
 * order in which a run would meet the failures.
 */
#include "driver/check/check_report.h"

#include "driver/check/path_report.h"
#include "driver/words/exit_codes.h"
#include "driver/words/shown_text.h"
#include "driver/words/stop_words.h"
#include "host/dos_drives.h"
#include "platform/console.h"
#include "platform/path_facts.h"
#include "platform/process.h"

namespace driver {

void Fact(Report& report, const std::string& name, const std::string& value) {
  // Whatever a host file, a template or the command line put in it.
  report.text += Shown(name) + ": " + Shown(value);
  // Added after Shown has done its work, so it stays a real line end while control bytes within
  // the name or value are shown as \xNN; each fact keeps to one line.
  report.text += platform::kLineEnd;
}

void WouldStopWith(Report& report, const RunStop& stop) {
  // A stop numbered 0 is left out too: it would fill in the message while the exit code still said
  // that nothing had stopped.
  if (report.exit_code != 0 || stop.number == 0) return;
  report.exit_code = stop.number;
  StopMessage message = FormatStopMessage(stop);
  report.stop.assign(message.text, message.length);
}

void WouldStop(Report& report, const platform::Status& status, Subsystem subsystem) {
  WouldStopWith(report, RunStop{status.error_number, subsystem, StopOperation(status.operation)});
}

void WouldRefuse(Report& report, const std::string& message) {
  if (report.exit_code != 0) return;
  report.exit_code = kExitUsage;
  report.stop = "moltnray: " + message;
}

void Warn(Report& report, const std::string& text) {
  // The count and the line are made together, so the total agrees with the "warning" lines added
  // here.
  ++report.warnings;
  Fact(report, "warning", text);
}

std::string WhyNot(const std::string& path, const platform::Status& status, const PathLook& look) {
  return WhyNotOpened(path, status, look.facts, look.case_matches);
}

std::string Unmapped(char letter) {
  return "error " + std::to_string(platform::kPathNotFound) + "; " + UnmappedWords(letter);
}

void NoteIfRelative(Report& report, const CommandLine& line, const std::string& what,
                    const std::string& path) {
  if (path.empty() || platform::IsAbsolutePath(path)) return;
  // Once a --drive is given, a name on a drive it does not map leads
  // nowhere from any directory: its own line says so.
  if (line.drives.any && host::DriveLetter(path) != 0) return;
  const std::string& directory = report.working_directory;
  std::string note = what + " " + Shown(path) + " is relative to the working directory " +
                     (directory.empty() ? "(unknown)" : Shown(directory)) +
                     ": a run elsewhere looks elsewhere " +
                     (platform::kShell == platform::ShellKind::kCmd
                          ? "(the Task Scheduler starts a task in C:\\Windows\\System32 unless "
                            "its \"Start in\" folder is set)"
                          : "(cron starts in $HOME, a service in /)");
  // Zero means that the name has no drive letter. With letter C and no --drive given, the note
  // ends in "; --drive C=DIRECTORY maps drive C: wherever a run starts".
  char letter = host::DriveLetter(path);
  if (letter != 0 && !line.drives.any) {
    note += std::string("; --drive ") + letter + "=DIRECTORY maps drive " + letter +
            ": wherever a run starts";
  }
  Fact(report, "relative name", note);
}

std::string Count(long long value, const char* one, const char* many) {
  // Only exactly 1 takes the singular: 0 gives "0 users".
  return std::to_string(value) + " " + (value == 1 ? one : many);
}

}  // namespace driver
