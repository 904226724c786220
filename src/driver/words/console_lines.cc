/*
 * Sends the run's console text out and words several command line complaints. Each write goes
 * through WriteOffHostFiles, which may pick the other stream or drop the text, and its status goes
 * to StopOnFailure. Progress lines check for a break after writing, even when they are hidden; the
 * usage reports do not, and hand back an exit code instead. The text builders at the end only
 * return strings.
 */
#include "driver/words/console_lines.h"

#include <string>

#include "driver/words/exit_codes.h"
#include "driver/words/run_stop.h"
#include "driver/words/shown_text.h"
#include "host/excluded_users.h"
#include "platform/console.h"
#include "platform/process.h"

namespace driver {

namespace {

void WriteLine(std::string_view text) {
  std::string line(text);
  line += platform::kLineEnd;
  StopOnFailure(WriteOffHostFiles(platform::StandardStream::kError, line), Subsystem::kDriver);
}

}  // namespace

void StopOnBreak() {
  if (platform::BreakRequested()) {
    WriteLine("^C");
    // The last field marks a break, which the subsystem and operation alone would not tell from a
    // failed console write.
    throw RunStop{kUserBreakExit, Subsystem::kDriver, StopOperation(platform::Operation::kWrite),
                  true};
  }
}

void ConsoleLine(std::string_view text, bool shown) {
  if (shown) WriteLine(text);
  StopOnBreak();
}

void WriteLines(platform::StandardStream stream, std::span<const char* const> lines) {
  std::string text;
  for (const char* line : lines) {
    text += line;
    text += platform::kLineEnd;
  }
  StopOnFailure(WriteOffHostFiles(stream, text), Subsystem::kDriver);
}

void ConsoleLines(std::span<const char* const> lines, bool shown) {
  if (shown) WriteLines(platform::StandardStream::kError, lines);
  StopOnBreak();
}

int ReportWrongUsage(const std::string& message) {
  // The array below holds a pointer into this string, so the string must stay alive and unchanged
  // until the lines are written.
  std::string first = "moltnray: " + Shown(message);
  const char* lines[] = {first.c_str(), "Try 'moltnray --help' for more information."};
  WriteLines(platform::StandardStream::kError, lines);
  return kExitUsage;
}

int ReportWrongArgument(const std::string& message) {
  std::string line = "moltnray: " + Shown(message);
  const char* lines[] = {line.c_str()};
  WriteLines(platform::StandardStream::kError, lines);
  return kExitUsage;
}

std::string ExcludeFileTooLongText(const std::string& file) {
  // The file name is left unescaped here, whereas the MODE texts below escape theirs.
  return file + ": longer than the " + std::to_string(host::kMostExcludeFileBytes) +
         " bytes (1 MiB) an exclude file may hold";
}

std::string WrongPeriodText(const std::string& mode) {
  return "invalid MODE '" + Shown(mode) +
         "' (a period after the colon is one of day, week, month, year, lastday, lastweek, "
         "lastmonth, lastyear)";
}

std::string PeriodNeedsHistoryText(const std::string& mode) {
  return "MODE '" + Shown(mode) +
         "' ranks a period: give --history FILE, where the runs keep each user's numbers as "
         "the period began";
}

std::string SameBulletinText(const std::string& first, const std::string& again) {
  return again + ": the same bulletin as " + first + "; each list needs a file of its own";
}

}  // namespace driver
