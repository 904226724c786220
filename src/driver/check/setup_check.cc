/*
 * Turns the plan of a run into lines of facts and warnings, closes them with a verdict, and
 * returns the exit code the plan leads to. RunSetupCheck decides the log and makes the plan first;
 * the helpers then read parts of that plan and add their lines to one shared Report. The Report
 * also carries the exit code, the stop, the wait and the number of warnings, and the verdict is
 * built from these, so whatever can change them has to run before it. The text goes out in a
 * single write at the end.
 */
#include "driver/check/setup_check.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "driver/check/check_bulletin.h"
#include "driver/check/check_report.h"
#include "driver/check/history_report.h"
#include "driver/check/path_report.h"
#include "driver/cli/run_options.h"
#include "driver/plan/make_run_plan.h"
#include "driver/plan/plan_stop_words.h"
#include "driver/plan/run_log.h"
#include "driver/plan/run_plan.h"
#include "driver/words/console_lines.h"
#include "driver/words/run_stop.h"
#include "driver/words/shown_text.h"
#include "driver/words/stop_words.h"
#include "host/dos_text.h"
#include "host/excluded_users.h"
#include "host/host_config.h"
#include "host/rank_mode.h"
#include "host/user_file.h"
#include "host/user_record.h"
#include "platform/console.h"
#include "platform/process.h"
#include "scan/read_pass.h"

namespace driver {

namespace {

// The names, excluded.missing and matches are read with the same index, so the three must run in
// parallel and the last two must be at least as long as the names.
void ReportExcluded(Report& report, const host::ExcludedUsers& excluded,
                    const std::vector<std::int64_t>& matches) {
  for (std::size_t i = 0; i < excluded.names.size(); ++i) {
    std::string name = "\"" + Shown(excluded.names[i]) + "\"";
    // A name that the code page cannot hold is told by the character it lacks, and its match count
    // is passed over.
    if (!excluded.missing[i].empty()) {
      Fact(report, "excluded",
           name + " matches nobody: code page 437, which users.dat holds, has no \"" +
               excluded.missing[i] + "\"");
      continue;
    }
    Fact(report, "excluded", name + " matches " + Count(matches[i], "record", "records"));
  }
}

// Tells one thing about each file, testing in order: a name too long, a FIFO left unread, then
// whether mapping and reading worked. The first two end the step early, so no note on relative
// paths follows them.
void ReportExcludeFiles(Report& report, const CommandLine& line, const RunPlan& plan) {
  for (const ExcludeFileStep& step : plan.exclude_files) {
    if (step.too_long) {
      Fact(report, "exclude file", ExcludeFileTooLongText(step.name));
      continue;
    }
    std::string shown = Shown(step.name);
    // The mapped path is added only when the mapping worked and changed the name, so a name that
    // maps to itself is not shown twice.
    if (step.mapped.path != step.name && step.mapped.status.ok()) {
      shown += " (" + Shown(step.mapped.path) + ")";
    }
    if (step.left_unread) {
      Fact(report, "exclude file", shown + ": a FIFO, left unread");
      continue;
    }
    // A drive without a mapping is tested before the read status, because the drive is then the
    // reason to tell. The line below prints this text only when step.read is a failure, so a step
    // that could not be mapped must carry a failed read as well.
    std::string why;
    if (!step.mapped.status.ok()) {
      why = Unmapped(step.mapped.unmapped_drive);
    } else if (!step.read.ok()) {
      why = WhyNot(step.mapped.path, step.read, step.look);
    }
    Fact(report, "exclude file", shown + (step.read.ok() ? "" : " cannot be read (" + why + ")"));
    NoteIfRelative(report, line, "exclude file", step.mapped.path);
  }
}

// The read pass's facts: the stop it meets, or how many rows each list
// gets. Without lists, a users.dat that ends inside a record is told by
// its size alone.
void ReportReadPass(Report& report, const RunPlan& plan) {
  // plan.scanned must hold a result here; ReportUserFile returns before the call when it does not.
  const scan::ScanResult& scanned = *plan.scanned;
  bool ranked = false;
  for (const PlannedList& list : plan.lists) ranked = ranked || list.has_table;
  if (scanned.stop.cause != scan::StopCause::kNone) {
    // Causes other than kUserFile are told with or without a ranked list. The return below applies
    // even when nothing was told, since the row counts belong to a pass that met no stop.
    if (ranked || scanned.stop.cause != scan::StopCause::kUserFile) {
      Fact(report, "read pass", TellScanStop(scanned.stop).check);
    }
    return;
  }
  if (!ranked) return;
  std::string text = "goes through " + Count(scanned.records, "record", "records");
  // Numbers the lists that have a table, counting from 1, and also picks the separator: a colon
  // before the first and commas after it. Two lists of 10 and 5 rows over 120 records read "goes
  // through 120 records: list 1 has 10 rows, list 2 has 5 rows".
  std::size_t number = 0;
  for (const PlannedList& list : plan.lists) {
    if (!list.has_table) continue;
    text += std::string(number == 0 ? ": " : ", ");
    ++number;
    text += "list " + std::to_string(number) + " has " +
            Count(static_cast<long long>(bulletin::RowCount(RowsOf(list))), "row", "rows");
  }
  Fact(report, "read pass", text);
}

// users.dat as the run opened it, and what the read pass found in it.
void ReportUserFile(Report& report, const CommandLine& line, RunPlan& plan) {
  const host::UserFileLocation& location = plan.location;
  const std::string& path = location.user_file;
  const PathLook& look = plan.host_look.users;
  // The reasons are tried in order: a drive with no mapping, then an empty path, then what the
  // system answered. An empty path has no answer from opening it, so a "path not found" failure is
  // made up for WhyNot, and the name shown is derived from the stored directory instead.
  if (!plan.users_open) {
    std::string why =
        location.unmapped_drive != 0 ? Unmapped(location.unmapped_drive)
        : path.empty()
            ? WhyNot(path, platform::Failure(platform::kPathNotFound, platform::Operation::kOpen),
                     look)
            : WhyNot(path, plan.users_opened, look);
    Fact(report, "users.dat",
         Shown(path.empty() ? host::UserFileShownName(location.directory) : path) +
             " cannot be opened (" + why + ")");
    NoteIfRelative(report, line, "users.dat", path);
    return;
  }
  Fact(report, "users.dat", Shown(path));
  NoteIfRelative(report, line, "users.dat", path);
  Fact(report, "users.dat real path", Shown(plan.host_look.users_real_path));
  std::string kind = KindText(look.facts.kind);
  // KindText gives an empty text for a plain file, so this line appears for the other kinds alone.
  if (!kind.empty()) {
    Fact(report, "users.dat kind",
         kind + ", not a plain file: a run reads only the whole records its size holds");
  }
  if (plan.users_size) {
    // The size is split into whole records and a remainder. With records of R bytes, a size of 3R
    // + 5 is told as "3 users and 5 bytes more", and a size of exactly 3R as "3 users".
    const std::int64_t size = *plan.users_size;
    const std::int64_t record = static_cast<std::int64_t>(host::kUserRecordSize);
    std::string users_text = Count(size / record, "user", "users");
    if (size % record != 0) users_text += " and " + Count(size % record, "byte", "bytes") + " more";
    Fact(report, "users.dat size", Count(size, "byte", "bytes") + ": " + users_text);
  }
  // Both calls below dereference the read pass's result, so this test has to stay ahead of them.
  if (!plan.scanned) return;
  ReportExcluded(report, plan.excluded, plan.scanned->excluded_matches);
  ReportReadPass(report, plan);
}

// Tells one of four outcomes: opened and read, a drive with no mapping, a failed open, or a read
// that came up short. The last is whatever failure remains, so a new kind of failure would be
// worded as a short read unless it gets its own branch before it.
void ReportConfiguration(Report& report, const CommandLine& line, const RunPlan& plan) {
  const host::UserFileLocation& location = plan.location;
  const HostFilesLook& look = plan.host_look;
  const platform::Status& status = location.status;
  std::string shown = Shown(location.config_path);
  if (status.ok()) {
    Fact(report, "configuration", shown);
  } else if (location.unmapped_drive != 0) {
    Fact(report, "configuration",
         shown + " cannot be opened (" + Unmapped(location.unmapped_drive) + ")");
  } else if (status.operation == platform::Operation::kOpen) {
    Fact(report, "configuration",
         shown + " cannot be opened (" + WhyNot(location.config_path, status, look.config) + ")");
  } else {
    // A plain file is described by its size alone, while another kind is named first and its size
    // given as what it yields at once. When the size was not found, the words "its size is
    // unknown" stand in its place.
    const std::string kind = KindText(look.config.facts.kind);
    const std::string size =
        look.config_size ? Count(*look.config_size, "byte", "bytes") : "its size is unknown";
    std::string what = kind.empty() ? size : "it is " + kind + ", which gives " + size + " at once";
    Fact(report, "configuration",
         shown + " cannot be read whole (error " + std::to_string(status.error_number) + "; " +
             what + ", fewer than the " + std::to_string(host::kConfigBlockSize) + " a run reads)");
  }
  NoteIfRelative(report, line, "configuration", location.config_path);
}

// Where a run would add its line, as the look at the log's name decided;
// --check itself writes none. A log the run cannot open is told as the
// run tells it, and the run goes on.
void ReportLog(Report& report, const CommandLine& line, const RunLog& log) {
  if (!log.given) return;
  std::string shown = Shown(log.name);
  if (log.mapped.status.ok() && log.mapped.path != log.name) {
    shown += " (" + Shown(log.mapped.path) + ")";
  }
  // A clash is told in its own words, without the log's name before it, and ends the report on the
  // log before any decision about opening or writing is consulted.
  if (!log.clash.empty()) {
    Fact(report, "log", log.clash);
    return;
  }
  if (!log.files_known) {
    Fact(report, "log", shown + ": a run adds no line, as " + log.unknown);
    NoteIfRelative(report, line, "log", log.mapped.path);
    return;
  }
  // An empty text means that the log was not refused. A refusal gives two lines: a fact with the
  // reason, and a warning in the run's own words, which the verdict then counts.
  const std::string refused = LogNotOpenedText(log);
  if (!refused.empty()) {
    // Why the decision refused it, where a name was looked at.
    std::string why;
    // The refused link is tested before the decided target, so it is the reason told when both
    // could apply. If the drive had no mapping, neither branch runs and the fact shows the name
    // alone.
    if (log.link_refused) {
      why =
          ": refused: a symbolic link owned by another user is in its name (only links of this "
          "user, of root or of the owner of the file they lead to are followed)";
    } else if (log.mapped.status.ok()) {
      why = ": refused: " + TellTarget(log.decided).refused;
    }
    Fact(report, "log", shown + why);
    // Reached when the log was not refused: a non-empty text here means the line could not be
    // written to it, which is also told as a fact and a warning.
    Warn(report, refused);
  } else if (const std::string unwritten = LogNotWrittenText(log); !unwritten.empty()) {
    Fact(report, "log", shown + ": " + WriteStopText(log.decided, "log"));
    Warn(report, unwritten);
  } else {
    using platform::BulletinWrite;
    const platform::BulletinTarget& decided = log.decided;
    std::string what = "a run adds its line";
    // Creating replaces the whole sentence, while the other cases add to it. The missing line end
    // is looked at last, so it is told for neither a new log nor a device or stream.
    if (decided.write == BulletinWrite::kCreate) {
      what = "a run makes it and adds its line";
    } else if (decided.write == BulletinWrite::kDevice || decided.write == BulletinWrite::kStream) {
      what += ", " + TellTarget(decided).check;
    } else if (log.end.misses_line_end) {
      what += ", after a line end (its last byte is none)";
    }
    Fact(report, "log", shown + ": " + what);
  }
  NoteIfRelative(report, line, "log", log.mapped.path);
}

// The template, read first as the run reads it, for every list's mode.
void ReportTemplate(Report& report, const CommandLine& line, const RunPlan& plan) {
  if (!line.template_file) return;
  const RunTemplate& chosen = plan.run_template;
  std::string shown = Shown(*line.template_file);
  // The path may be empty, in which case the name as given is shown and, further down, used to
  // word the failure.
  if (!chosen.path.empty() && chosen.path != *line.template_file) {
    shown += " (" + Shown(chosen.path) + ")";
  }
  if (plan.template_left_unread) {
    Fact(report, "template", shown + ": a FIFO, left unread");
    return;
  }
  Fact(report, "template",
       shown + (chosen.status.ok()
                    ? ""
                    : " cannot be read (" +
                          WhyNot(chosen.path.empty() ? *line.template_file : chosen.path,
                                 chosen.status, plan.template_look) +
                          ")"));
  // These two are independent of each other and of the read status above, so a template can get
  // its own line, a warning and a second fact.
  if (!chosen.warning.empty()) Warn(report, Shown(chosen.warning));
  if (!chosen.wrong.empty()) Fact(report, "template", chosen.wrong);
}

// How a run reads a list's COUNT and MODE. A run takes any text; the texts
// that are likely mistakes are warnings, which leave the exit code alone.
void ReportListReading(Report& report, std::size_t list, const ListOptions& options) {
  // The index counts from 0 and the lists shown to the user from 1.
  const std::string which = "list " + std::to_string(list + 1);
  // As the run read them.
  std::string shown = "COUNT '" + Shown(options.count_given) + "'";
  const std::optional<std::int64_t>& value = options.count_value;
  const std::uint16_t rows = options.table_size;
  // The order matters: -1 also lies below 0, so it must be tested before the range or it would be
  // warned about. Values from 0 to 65535 are kept as they are, and others are told with the
  // remainder: 65546 keeps 10 rows, as 65546 - 65536 = 10.
  if (!value) {
    Warn(report, which + ": " + shown +
                     " is not a number: the table will have no rows (a count is decimal, or "
                     "hexadecimal after '$', within 32 bits)");
  } else if (*value == -1) {
    Fact(report, which, shown + " lists every user (65535 rows)");
  } else if (*value < 0 || *value > 65535) {
    Warn(report, which + ": " + shown + " keeps " + Count(rows, "row", "rows") +
                     " (the remainder after 65536)");
  } else {
    Fact(report, which, shown + " keeps " + Count(rows, "row", "rows"));
  }
  shown = "MODE '" + Shown(options.mode_given) + "' ranks by " +
          std::string(host::RankedByWords(options.mode));
  if (options.period) shown += " in " + std::string(host::PeriodPhrase(*options.period));
  // The count's line has been added by now; the line on the mode is left out.
  if (options.period_wrong) return;  // a wrong command line, told as the run tells it
  if (options.mode_letter) {
    Fact(report, which, shown);
  } else {
    Warn(report, which + ": " + shown +
                     " (a mode is one of U u D d C c M m; any other text ranks by downloaded "
                     "bytes)");
  }
}

// Each list's reading and bulletin, in the order given; the stop that
// only writing meets, of the first list that meets one.
std::optional<RunStop> ReportLists(Report& report, const CommandLine& line, const RunPlan& plan) {
  std::optional<RunStop> first_write_stop;
  for (std::size_t i = 0; i < plan.lists.size(); ++i) {
    const PlannedList& list = plan.lists[i];
    // A list without a table has no COUNT or MODE to tell, but its bulletin is still reported.
    if (list.has_table) ReportListReading(report, i, list.options);
    std::optional<RunStop> write_stop = ReportBulletin(report, line, list);
    // Later lists are reported even after a stop is found, and their stops are dropped, so the
    // caller gets the one that comes first in the order given.
    if (!first_write_stop) first_write_stop = write_stop;
    if (!list.clash.empty()) Fact(report, "bulletin read by the run", list.clash);
    // same_as is an index into plan.lists, and names the other list whose output is the same
    // bulletin.
    if (list.same_as) {
      Fact(report, "same bulletin",
           SameBulletinText(Shown(plan.lists[*list.same_as].options.output_name),
                            Shown(list.options.output_name)));
    }
  }
  return first_write_stop;
}

// The run's first stop as --check words it, with its exit code.
void ReportStop(Report& report, const CommandLine& line, const RunPlan& plan) {
  const PlanStopTold told = TellPlanStop(line, plan, plan.stop);
  // A check_exit of 0 means there is no stop to tell. When the report already holds an exit code,
  // the plan's stop replaces it unless check_first is set, in which case the one found before
  // stands.
  if (told.check_exit != 0 && (report.exit_code == 0 || !told.check_first)) {
    report.exit_code = told.check_exit;
    report.stop = told.check_stop;
  }
  // The wait is recorded even beside a stop, but the verdict names it only when the exit code is
  // 0.
  if (!told.waits_for.empty()) {
    report.waits_for = told.waits_for;
    Warn(report, told.check_warning);
  }
}

}  // namespace

int RunSetupCheck(platform::FileSystem& fs, const CommandLine& line,
                  host::UserFileLocation location) {
  // One or two operands pass without line.run; more than two must have parsed as a node and whole
  // triples. "9 10 U" is refused, since its triple lacks the OUTFILE, and "9 10 U OUT.TXT" goes
  // on.
  if (line.operands.empty() || (line.operands.size() > 2 && !line.run)) {
    return ReportWrongUsage(
        "--check takes NODE, NODE OUTFILE, or NODE and one or more COUNT MODE OUTFILE");
  }
  // The log is decided first because the plan is made with it. The location is moved into the
  // plan, so from here on it has to be read as plan.location.
  RunLog log = LookAtRunLog(fs, line.log_file, line.drives);
  RunPlan plan = MakeRunPlan(fs, line, std::move(location), PlanReader::kCheck, log);
  Report report;
  report.working_directory = plan.working_directory;
  // The index is the drive's letter counted from A, so index 2 is C; an empty entry is a letter
  // with no mapping.
  for (std::size_t i = 0; i < line.drives.directories.size(); ++i) {
    const std::string& directory = line.drives.directories[i];
    if (directory.empty()) continue;
    Fact(report, "drive", std::string(1, static_cast<char>('A' + i)) + ": is " + Shown(directory));
  }
  ReportLog(report, line, log);
  ReportTemplate(report, line, plan);
  ReportExcludeFiles(report, line, plan);
  ReportHistory(report, line, plan);
  Fact(report, "SYSTEM",
       !plan.location.system.empty() ? Shown(plan.location.system)
       : platform::kShell == platform::ShellKind::kCmd
           ? "(not set: config.NODE is looked for in \\, the current drive's root)"
           : "(not set: config.NODE is looked for in /)");
  ReportConfiguration(report, line, plan);
  // The directory of users.dat is known only once the configuration has been read, so after a
  // failure there is nothing to tell about either.
  if (plan.location.status.ok()) {
    Fact(report, "users.dat directory (as stored)", Shown(plan.location.directory));
    ReportUserFile(report, line, plan);
  }
  // The stop is held back until ReportStop has run, so that the plan's own stop is entered before
  // it.
  std::optional<RunStop> write_stop = ReportLists(report, line, plan);
  for (const std::string& warning : plan.owner_warnings) Warn(report, Shown(warning));

  // The run meets its plan's first stop before it writes anything, and a
  // stop that only writing meets after every target is decided.
  if (const std::optional<RunStop>& console_stop = plan.console.stop) {
    Fact(report, "console",
         "the run's lines go to a device that takes no byte, as a full disk (error " +
             std::to_string(platform::kDiskFull) + ")");
    WouldStopWith(report, *console_stop);
  }
  // Runs after the console's stop is entered, because it weighs the plan's stop against the exit
  // code already in the report.
  ReportStop(report, line, plan);
  if (write_stop) WouldStopWith(report, *write_stop);
  // A stop outranks a wait, and a wait outranks success. Warnings change none of these and are
  // only counted after them, as in "a run would work, with 2 warnings above".
  std::string verdict =
      report.exit_code != 0 ? "a run would stop: " + report.stop + " (exit code " +
                                  std::to_string(report.exit_code) + ")"
      : !report.waits_for.empty() ? "a run would wait for " + report.waits_for + "'s writer"
                                  : "a run would work";
  if (report.warnings > 0) {
    verdict += ", with " + Count(report.warnings, "warning", "warnings") + " above";
  }
  // What only writing tells: whether the disk has room for what is written.
  if (report.exit_code == 0 && RoomKnownOnlyWhenWritten(plan)) {
    verdict += "; room on the disk is known only when written";
  }
  Fact(report, "verdict", verdict);
  StopOnFailure(WriteOffHostFiles(platform::StandardStream::kOutput, report.text),
                Subsystem::kDriver);
  // A run that would only wait returns 0 too, as a wait sets no exit code.
  return report.exit_code;
}

}  // namespace driver
