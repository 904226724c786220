/*
 * Carries out --check: it goes through what a run would read and write, without writing a bulletin
 * itself, and gathers facts, warnings and the first reason to stop in one Report. RunSetupCheck
 * calls the checks in turn: template, exclude files, configuration, users.dat, then bulletins.
 * Earlier checks feed later ones: the excluded names are matched against users.dat, and the files
 * read so far are compared with the bulletins' targets. The report is printed once, at the end,
 * with the verdict as its last line, and its exit code is returned.
 */
#include "driver/setup_check.h"

#include <optional>
#include <string>
#include <vector>

#include "bulletin/bulletin_target.h"
#include "driver/check_bulletin.h"
#include "driver/check_report.h"
#include "driver/console_lines.h"
#include "driver/console_texts.h"
#include "driver/exit_codes.h"
#include "driver/named_files.h"
#include "driver/path_report.h"
#include "driver/run_options.h"
#include "driver/run_stop.h"
#include "driver/run_template.h"
#include "driver/scan_stop.h"
#include "driver/shown_text.h"
#include "host/dos_drives.h"
#include "host/dos_text.h"
#include "host/excluded_users.h"
#include "host/host_config.h"
#include "host/user_blocks.h"
#include "host/user_file.h"
#include "host/user_record.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/path_facts.h"
#include "platform/write_target.h"
#include "scan/read_pass.h"
#include "scan/scan_plan.h"

namespace driver {

namespace {

// The names, their missing characters and `matches` run parallel, index by index. A name with a
// missing character gets that reason instead of a count, which could only be 0.
void CheckExcluded(Report& report, const host::ExcludedUsers& excluded,
                   const std::vector<long long>& matches) {
  for (std::size_t i = 0; i < excluded.names.size(); ++i) {
    std::string name = "\"" + Shown(excluded.names[i]) + "\"";
    if (!excluded.missing[i].empty()) {
      Fact(report, "excluded",
           name + " matches nobody: code page 437, which users.dat holds, has no \"" +
               excluded.missing[i] + "\"");
      continue;
    }
    Fact(report, "excluded", name + " matches " + Count(matches[i], "record", "records"));
  }
}

// Appends each file's names to `excluded`, so it has to run before CheckUserFile, which sizes its
// counters by the number of names. A failing file does not end the loop: the remaining ones are
// still reported.
void CheckExcludeFiles(Report& report, const CommandLine& line, host::ExcludedUsers& excluded,
                       std::vector<NamedFile>& named) {
  for (const std::string& file : line.exclude_files) {
    host::MappedName name = host::MapHostName(line.drives, file);
    std::string shown = Shown(file);
    // The mapped path is added only where mapping changed the name, so a native path is not shown
    // twice.
    if (name.path != file && name.status.ok()) shown += " (" + Shown(name.path) + ")";
    platform::Status read = name.status;
    std::string why;
    if (!name.status.ok()) {
      why = Unmapped(name.unmapped_drive);
    } else {
      platform::FileId id;
      read = host::AddExcludedNamesFromFile(excluded, name.path, &id);
      // Noted before the result is looked at, so that a file whose reading failed is also in the
      // list that bulletins are compared with.
      AddNamedFile(named, "exclude file", file, id);
      // A file that is too long is refused with a text of its own rather than reported as a read
      // error, so the steps below are skipped.
      if (read.error_number == host::kExcludeFileTooLong) {
        Fact(report, "exclude file", ExcludeFileTooLongText(file));
        WouldRefuse(report, ExcludeFileTooLongText(file));
        continue;
      }
      if (!read.ok()) why = WhyNot(name.path, read);
    }
    Fact(report, "exclude file", shown + (read.ok() ? "" : " cannot be read (" + why + ")"));
    NoteIfRelative(report, line, "exclude file", name.path);
    WouldStop(report, read, Subsystem::kExcludedUsers);
  }
}

// `record` counts from 0 and is shown counting from 1, while the byte offset stays 0-based: index
// 0 reads "record 1 (from byte 0)".
std::string RecordAt(std::int64_t record) {
  return "record " + std::to_string(record + 1) + " (from byte " +
         std::to_string(record * static_cast<std::int64_t>(host::kUserRecordSize)) + ")";
}

// What stops a read pass, in the words of users.dat's records.
std::string ScanStopText(const scan::ScanStop& stop) {
  // A negative record means that the stop belongs to no single record, so no place is named.
  std::string at = stop.record >= 0 ? " at " + RecordAt(stop.record) : std::string();
  std::string number = " (error " + std::to_string(stop.number) + ")";
  switch (stop.cause) {
    case scan::StopCause::kNone:
      break;
    case scan::StopCause::kTotals:
      return "stops" + at +
             (stop.number == kFloatOverflow
                  ? ": a total grows beyond the range of a double"
                  : ": a total is not a number (infinities of opposite signs meet)") +
             number;
    case scan::StopCause::kKeyCompare:
      return "stops" + at + ": the ranking compares a key that is not a number (NaN)" + number;
    case scan::StopCause::kMemory:
      return "stops: no memory for the lists' tables" + number;
    case scan::StopCause::kUserFile:
      return "stops" + at +
             (stop.number == platform::kShortRead
                  ? ": the record is cut short, users.dat ends inside it"
                  : ": reading users.dat fails") +
             number;
  }
  // Only kNone breaks out of the switch to here; the other causes have returned.
  return "goes through";
}

// The run's read pass, on one thread (the result is the same on any
// number): the stop it meets, or how many rows each list gets.
void CheckReadPass(Report& report, host::UserFile& users, const host::ExcludedUsers& excluded,
                   std::span<const scan::TableRequest> tables) {
  scan::ScanResult scanned =
      scan::ReadPass(users.file, excluded, tables, scan::ScanPlan{1, scan::kDefaultBlockRecords});
  // Rows are reported only for a pass that reached the end; after a stop the report names the stop
  // alone.
  if (scanned.stop.cause != scan::StopCause::kNone) {
    Fact(report, "read pass", ScanStopText(scanned.stop));
    WouldStopWith(report, RunStopOf(scanned.stop));
    return;
  }
  std::string text = "goes through " + Count(scanned.records, "record", "records");
  // The lists are numbered from 1, in the order of `tables`. Two lists over three records may read
  // "goes through 3 records: list 1 has 2 rows, list 2 has 3 rows".
  for (std::size_t i = 0; i < scanned.rows.size(); ++i) {
    text += std::string(i == 0 ? ": " : ", ") + "list " + std::to_string(i + 1) + " has " +
            Count(static_cast<long long>(scanned.rows[i].size()), "row", "rows");
  }
  Fact(report, "read pass", text);
}

// Reads users.dat as the read pass does; counts the records and the
// records each excluded name matches. With the lists' tables, also makes
// the run's read pass, which then decides the stop.
void CheckUserFile(Report& report, const CommandLine& line, const host::UserFileLocation& location,
                   const host::ExcludedUsers& excluded, std::span<const scan::TableRequest> tables,
                   platform::FileId* id) {
  const std::string& path = location.user_file;
  host::UserFile users;
  // An empty path means there is no file name to try, so the open is skipped and counts as path
  // not found.
  platform::Status opened =
      path.empty() ? platform::Failure(platform::kPathNotFound, platform::Operation::kOpen)
                   : host::OpenUserFile(path, users);
  if (!opened.ok()) {
    // An unmapped drive is the more useful reason: the error number alone would only say that the
    // path was not found.
    std::string why =
        location.unmapped_drive != 0 ? Unmapped(location.unmapped_drive) : WhyNot(path, opened);
    Fact(report, "users.dat",
         Shown(path.empty() ? location.directory + "\\users.dat" : path) + " cannot be opened (" +
             why + ")");
    NoteIfRelative(report, line, "users.dat", path);
    // A stop found earlier, such as a bad template, keeps its place in the verdict. Returning here
    // also leaves the caller's `*id` as it was, since no file was opened.
    if (report.exit_code == 0) {
      report.exit_code = kExitNoUserFile;
      report.stop = kNoUserFile;
    }
    return;
  }
  Fact(report, "users.dat", Shown(path));
  NoteIfRelative(report, line, "users.dat", path);
  *id = users.id;
  Fact(report, "users.dat real path", Shown(platform::RealPath(path)));
  std::string kind = KindText(platform::LookAtPath(path).kind);
  // KindText gives an empty text for what needs no remark, so a plain file gets no line here.
  if (!kind.empty()) {
    Fact(report, "users.dat kind",
         kind + ", not a plain file: a run reads only the whole records its size holds");
  }
  std::int64_t size = 0;
  // A failure here only drops the size line; it sets no stop, and the reading below brings its own
  // status.
  platform::Status sized = platform::FileSize(users.file, &size);
  if (sized.ok()) {
    const std::int64_t record = static_cast<std::int64_t>(host::kUserRecordSize);
    std::string users_text = Count(size / record, "user", "users");
    // Bytes beyond the last whole record are told apart: two records and 5 bytes more read "2
    // users and 5 bytes more".
    if (size % record != 0) users_text += " and " + Count(size % record, "byte", "bytes") + " more";
    Fact(report, "users.dat size", Count(size, "byte", "bytes") + ": " + users_text);
  }
  std::vector<long long> matches(excluded.names.size(), 0);
  // Block by block to the file's end, as the read pass goes.
  std::vector<unsigned char> bytes(scan::kDefaultBlockRecords * host::kUserRecordSize);
  platform::Status status;
  host::RecordCursor cursor;
  // Each round asks how many records come next, reads them and moves the cursor on by the number
  // really read. The loop ends at the end of the file, where the count is 0, or on the first
  // failure, which stays in `status` for the check after the loop.
  for (std::int64_t count = 0; status.ok();) {
    status = host::NextBlockRecords(users.file, cursor,
                                    static_cast<std::int64_t>(scan::kDefaultBlockRecords), &count);
    if (!status.ok() || count == 0) break;
    host::RecordBlock block = host::ReadRecordBlock(users.file, cursor.next,
                                                    static_cast<std::size_t>(count), bytes.data());
    // Without excluded names the matching is skipped, but the blocks are still read, because a
    // read failure has to be found either way.
    for (std::size_t i = 0; i < block.records && !host::NoUsersExcluded(excluded); ++i) {
      int match = host::MatchExcludedUser(
          excluded,
          host::UserRecordBytes(bytes.data() + i * host::kUserRecordSize, host::kUserRecordSize));
      // The match is one index, negative for none, so a record adds to a single name's count even
      // if several names would fit it.
      if (match >= 0) ++matches[static_cast<std::size_t>(match)];
    }
    cursor.next += static_cast<std::int64_t>(block.records);
    status = block.status;
  }
  // Without lists this loop's status is the only word on reading users.dat. With lists it is
  // dropped, because the read pass below goes over the file again and may stop sooner, for
  // instance at a total that overflows before the record that cannot be read.
  if (tables.empty()) WouldStop(report, status, Subsystem::kUserFile);
  CheckExcluded(report, excluded, matches);
  if (!tables.empty()) CheckReadPass(report, users, excluded, tables);
}

// Only describes the configuration; the caller has already passed the same status to WouldStop.
// The cases go from the most telling reason to the least: a drive that is not mapped, a failed
// open, and then a file that opened but did not give all its bytes.
void CheckConfiguration(Report& report, const CommandLine& line,
                        const host::UserFileLocation& location) {
  const platform::Status& status = location.status;
  std::string shown = Shown(location.config_path);
  if (status.ok()) {
    Fact(report, "configuration", shown);
  } else if (location.unmapped_drive != 0) {
    Fact(report, "configuration",
         shown + " cannot be opened (" + Unmapped(location.unmapped_drive) + ")");
  } else if (status.operation == platform::Operation::kOpen) {
    Fact(report, "configuration",
         shown + " cannot be opened (" + WhyNot(location.config_path, status) + ")");
  } else {
    // A plain file is explained by its size; for another kind the size says little unless the kind
    // is named with it, since such a source may hand over fewer bytes at once than a run asks for.
    std::string kind = KindText(platform::LookAtPath(location.config_path).kind);
    std::string what = kind.empty() ? SizeOf(location.config_path)
                                    : "it is " + kind + ", which gives " +
                                          SizeOf(location.config_path) + " at once";
    Fact(report, "configuration",
         shown + " cannot be read whole (error " + std::to_string(status.error_number) + "; " +
             what + ", fewer than the " + std::to_string(host::kConfigBlockSize) + " a run reads)");
  }
  NoteIfRelative(report, line, "configuration", location.config_path);
}

// The template, read first as the run reads it, for every list's mode.
void CheckTemplate(Report& report, const CommandLine& line, std::span<const host::RankMode> modes,
                   std::vector<NamedFile>& named) {
  // The built-in template is no file, so without --template there is nothing to report and nothing
  // to add to `named`.
  if (!line.template_file) return;
  RunTemplate chosen = LoadRunTemplate(line.template_file, line.drives, modes);
  AddNamedFile(named, "template", *line.template_file, chosen.file_id);
  std::string shown = Shown(*line.template_file);
  // The path can be empty, in which case the name is shown as it was given; WhyNot below falls
  // back in the same way.
  if (!chosen.path.empty() && chosen.path != *line.template_file) {
    shown += " (" + Shown(chosen.path) + ")";
  }
  Fact(report, "template",
       shown + (chosen.status.ok()
                    ? ""
                    : " cannot be read (" +
                          WhyNot(chosen.path.empty() ? *line.template_file : chosen.path,
                                 chosen.status) +
                          ")"));
  WouldStop(report, chosen.status, Subsystem::kTemplate);
  // A warning is reported even when the template is also wrong, and it does not touch the exit
  // code.
  if (!chosen.warning.empty()) Warn(report, Shown(chosen.warning));
  if (chosen.wrong.empty()) return;
  Fact(report, "template", chosen.wrong);
  // The fault is in the report by now; it becomes the verdict only if nothing has stopped the run
  // before it.
  if (report.exit_code != 0) return;
  report.exit_code = kExitUsage;
  report.stop = chosen.wrong;
}

const char* RankedBy(host::RankMode mode) {
  switch (mode) {
    case host::RankMode::kUploads:
      return "uploaded bytes";
    case host::RankMode::kDownloads:
      return "downloaded bytes";
    case host::RankMode::kCalls:
      return "calls";
    case host::RankMode::kMessages:
      return "messages";
  }
  // The same answer as for a MODE text that names no mode.
  return "downloaded bytes";
}

// How a run reads a list's COUNT and MODE. A run takes any text; the texts
// that are likely mistakes are warnings, which leave the exit code alone.
void CheckListReading(Report& report, std::size_t list, const std::string& count,
                      const std::string& mode) {
  const std::string which = "list " + std::to_string(list + 1);
  // Read as the run reads them: cut to the host's longest text.
  const std::string count_text = host::CutText(count);
  const std::string mode_text = host::CutText(mode);
  std::string shown = "COUNT '" + Shown(count) + "'";
  // The count is parsed twice: `value` is the number as written, which decides between fact and
  // warning, and `rows` is what the table really keeps.
  std::optional<std::int64_t> value = ParseCount(count_text);
  std::uint16_t rows = ParseTableSize(count_text);
  if (!value) {
    Warn(report, which + ": " + shown +
                     " is not a number: the table will have no rows (a count is decimal, or "
                     "hexadecimal after '$', within 32 bits)");
  } else if (*value == -1) {
    // -1 lies outside 0 to 65535 but is a meaningful count, so it has to be tested before the
    // range, which would warn about it.
    Fact(report, which, shown + " lists every user (65535 rows)");
  } else if (*value < 0 || *value > 65535) {
    // Only the remainder after 65536 is kept: 65546 keeps 10 rows, and -2 keeps 65534.
    Warn(report, which + ": " + shown + " keeps " + Count(rows, "row", "rows") +
                     " (the remainder after 65536)");
  } else {
    Fact(report, which, shown + " keeps " + Count(rows, "row", "rows"));
  }
  const host::RankMode ranked = ParseMode(mode_text);
  shown = "MODE '" + Shown(mode) + "' ranks by " + RankedBy(ranked);
  // The cut text is judged, because that is what a run reads, while the message shows the whole
  // one. The length test matters: "UP" also ranks by something but is likely a mistake, and an
  // empty text would be found in any string.
  if (mode_text.size() == 1 &&
      std::string_view("UuDdCcMm").find(mode_text[0]) != std::string_view::npos) {
    Fact(report, which, shown);
  } else {
    Warn(report, which + ": " + shown +
                     " (a mode is one of U u D d C c M m; any other text ranks by downloaded "
                     "bytes)");
  }
}

// A bulletin that is a file the run reads: the run's wrong command line.
void CheckNamedFileClash(Report& report, std::span<const NamedFile> named,
                         const std::string& bulletin_name,
                         const std::optional<platform::BulletinTarget>& target) {
  // A bulletin without a usable target leads to no file that could be compared.
  if (!target || !target->status.ok()) return;
  std::string clash = NamedFileClash(named, bulletin_name, *target);
  if (clash.empty()) return;
  Fact(report, "bulletin read by the run", clash);
  WouldRefuse(report, clash);
}

// The lists' bulletins in the order given, as the run decides them once
// the read pass is over: each refused name, a file the run reads, and a
// file named twice.
void CheckListBulletins(Report& report, const CommandLine& line,
                        const std::vector<RunOptions>& lists,
                        std::span<const platform::FileId> host_files,
                        std::span<const NamedFile> named) {
  // Holds an entry for every list, also for those without a usable target, so that an index here
  // is the list's index.
  std::vector<std::optional<platform::BulletinTarget>> targets;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    // Operand 0 is NODE and each list takes three more: the second list (i = 1) has its COUNT at
    // 4, its MODE at 5 and its OUTFILE at 6.
    const std::size_t operand = 1 + 3 * i;
    CheckListReading(report, i, line.operands[operand], line.operands[operand + 1]);
    targets.push_back(CheckBulletin(report, line, lists[i].OutputName, host_files));
    const std::optional<platform::BulletinTarget>& target = targets.back();
    CheckNamedFileClash(report, named, lists[i].OutputName, target);
    if (!target || !target->status.ok()) continue;
    // Compares with earlier lists only and leaves at the first hit, so each list is reported at
    // most once: three lists with one file give two lines, both naming the first list.
    for (std::size_t earlier = 0; earlier < i; ++earlier) {
      const std::optional<platform::BulletinTarget>& other = targets[earlier];
      if (!other || !other->status.ok() || !bulletin::SameBulletin(*other, *target)) continue;
      std::string text =
          SameBulletinText(Shown(lists[earlier].OutputName), Shown(lists[i].OutputName));
      Fact(report, "same bulletin", text);
      WouldRefuse(report, text);
      break;
    }
  }
}

}  // namespace

// Returns the exit code a run would end with, as far as the checks can tell. The order of the
// steps matters twice over: later checks use what earlier ones collected, and a stop found first
// is the one the verdict names.
int RunSetupCheck(const CommandLine& line, const host::UserFileLocation& location) {
  Report report;
  std::optional<std::vector<RunOptions>> lists;
  // One operand checks the node alone and two add a bulletin without a list; from three on they
  // have to parse as whole lists. Wrong usage returns before any part of the report is printed.
  if (line.operands.size() > 2) lists = ParseRunLists(line.operands);
  if (line.operands.empty() || (line.operands.size() > 2 && !lists)) {
    return ReportWrongUsage(
        "--check takes NODE, NODE OUTFILE, or NODE and one or more COUNT MODE OUTFILE");
  }
  std::vector<host::RankMode> modes;
  std::vector<scan::TableRequest> tables;
  // Without lists both vectors stay empty. The template is then only asked to serve some mode, and
  // CheckUserFile leaves out the read pass.
  for (std::size_t i = 0; lists && i < lists->size(); ++i) {
    // Read from the operands cut as the run cuts them.
    const std::size_t operand = 1 + 3 * i;
    modes.push_back(ParseMode(host::CutText(line.operands[operand + 1])));
    tables.push_back({modes.back(), ParseTableSize(host::CutText(line.operands[operand]))});
  }
  for (std::size_t i = 0; i < line.drives.directories.size(); ++i) {
    const std::string& directory = line.drives.directories[i];
    if (directory.empty()) continue;
    // The index is the drive's letter: 0 is A, 2 is C. Drives without a directory were skipped
    // above.
    Fact(report, "drive", std::string(1, static_cast<char>('A' + i)) + ": is " + Shown(directory));
  }
  std::vector<NamedFile> named;
  CheckTemplate(report, line, modes, named);
  host::ExcludedUsers excluded;
  // Names from the command line go in before those from files, and the report keeps that order.
  for (const std::string& name : line.exclude_names) host::AddExcludedName(excluded, name);
  CheckExcludeFiles(report, line, excluded, named);

  platform::FileId users_id;
  Fact(report, "SYSTEM",
       location.system.empty() ? "(not set: config.NODE is looked for in /)"
                               : Shown(location.system));
  // Called before the details are reported, so that a configuration failure is weighed before
  // anything that depends on the file.
  WouldStop(report, location.status, Subsystem::kHostConfig);
  CheckConfiguration(report, line, location);
  // The directory of users.dat comes from the configuration, so without a good one there is no
  // file to look for.
  if (location.status.ok()) {
    Fact(report, "users.dat directory (as stored)", Shown(location.directory));
    CheckUserFile(report, line, location, excluded, tables, &users_id);
  }

  // Built only now because `users_id` is filled in by CheckUserFile; it keeps its initial value
  // when users.dat was not opened.
  const platform::FileId host_files[] = {location.config_id, users_id};
  if (line.operands.size() == 2) {
    // CheckBulletin is evaluated as an argument, so its own lines come into the report before a
    // clash is looked for.
    CheckNamedFileClash(report, named, line.operands[1],
                        CheckBulletin(report, line, line.operands[1], host_files));
  }
  if (lists) CheckListBulletins(report, line, *lists, host_files, named);

  std::string verdict = report.exit_code == 0
                            ? "a run would work"
                            : "a run would stop: " + report.stop + " (exit code " +
                                  std::to_string(report.exit_code) + ")";
  // Warnings are counted in the verdict but leave the exit code alone: a run with doubtful
  // operands still works.
  if (report.warnings > 0) {
    verdict += ", with " + Count(report.warnings, "warning", "warnings") + " above";
  }
  Fact(report, "verdict", verdict);
  // If the report itself cannot be written, the run stops here instead of returning the code it
  // found.
  StopOnFailure(WriteOffHostFiles(platform::StandardStream::kOutput, report.text),
                Subsystem::kDriver);
  return report.exit_code;
}

}  // namespace driver
