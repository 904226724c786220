#ifndef MOLTNRAY_DRIVER_WORDS_CONSOLE_LINES_H_
#define MOLTNRAY_DRIVER_WORDS_CONSOLE_LINES_H_

#include <span>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace driver {

// Shows one line on the console (standard error, unbuffered). A failed
// write stops the run; a break noticed by then shows "^C" after the line
// and ends the run with 255. A line not `shown` (a quiet run) is left out,
// but a break is still acted on there.
void ConsoleLine(std::string_view text, bool shown = true);

// A break (Ctrl-C) noticed by now shows "^C" and ends the run with 255:
// what a console line does after its text, for a step that waits.
void StopOnBreak();

// Writes the lines, each with this system's line end, in one write; a
// failed write stops the run.
void WriteLines(platform::StandardStream stream, std::span<const char* const> lines);

// Shows the lines as ConsoleLine does each of them, in one write.
void ConsoleLines(std::span<const char* const> lines, bool shown = true);

// "moltnray: MESSAGE" and a hint to --help on standard error, as GNU tools
// do; returns the exit code of a usage error. The message, which names
// what the command line gave, is shown whole, control bytes as \xNN.
int ReportWrongUsage(const std::string& message);

// "moltnray: MESSAGE" alone on standard error, for a wrong argument that
// the line names, shown as ReportWrongUsage shows it; returns the exit code
// of a usage error.
int ReportWrongArgument(const std::string& message);

// What is wrong with an exclude file longer than the most it may hold.
std::string ExcludeFileTooLongText(const std::string& file);

// What is wrong with a MODE whose colon is followed by no period word.
std::string WrongPeriodText(const std::string& mode);

// What is wrong with a period list of a run without --history.
std::string PeriodNeedsHistoryText(const std::string& mode);

// What is wrong with two lists whose bulletins are one file.
std::string SameBulletinText(const std::string& first, const std::string& again);

}  // namespace driver

#endif  // MOLTNRAY_DRIVER_WORDS_CONSOLE_LINES_H_
