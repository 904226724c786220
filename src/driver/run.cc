#include "driver/run.h"

#include <ctime>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "bulletin/bulletin_target.h"
#include "bulletin/bulletin_template.h"
#include "bulletin/bulletin_writer.h"
#include "driver/command_line.h"
#include "driver/console_lines.h"
#include "driver/console_texts.h"
#include "driver/exit_codes.h"
#include "driver/memory_reserve.h"
#include "driver/named_files.h"
#include "driver/run_options.h"
#include "driver/run_stop.h"
#include "driver/run_template.h"
#include "driver/scan_stop.h"
#include "driver/setup_check.h"
#include "driver/shown_text.h"
#include "driver/usage_text.h"
#include "host/dos_drives.h"
#include "host/dos_text.h"
#include "host/excluded_users.h"
#include "host/host_config.h"
#include "host/rank_mode.h"
#include "host/user_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "scan/read_pass.h"
#include "scan/scan_plan.h"

#ifndef MOLTNRAY_VERSION
#define MOLTNRAY_VERSION "unknown"
#endif

namespace driver {

namespace {

// The threads for this file, from the processors, its size and the
// environment. A size that cannot be had leaves the read pass to report it.
scan::ScanPlan PlanFor(host::UserFile& users, std::span<const scan::TableRequest> tables) {
  std::int64_t file_size = 0;
  if (!platform::FileSize(users.file, &file_size).ok()) file_size = 0;
  return scan::PlanScan(platform::EnvironmentValue(scan::kThreadsVariable),
                        platform::EnvironmentValue(scan::kBlockRecordsVariable),
                        platform::AvailableProcessors(), file_size, tables);
}

// The names to leave out; false, when a file is too long, after saying so.
bool LoadExcludedUsers(const CommandLine& line, host::ExcludedUsers* excluded,
                       std::vector<NamedFile>& named) {
  for (const std::string& name : line.exclude_names) host::AddExcludedName(*excluded, name);
  for (const std::string& file : line.exclude_files) {
    // Named as every other file: a DOS name, in any case.
    host::MappedName mapped = host::MapHostName(line.drives, file);
    StopOnFailure(mapped.status, Subsystem::kExcludedUsers);
    platform::FileId id;
    platform::Status read = host::AddExcludedNamesFromFile(*excluded, mapped.path, &id);
    AddNamedFile(named, "exclude file", file, id);
    if (read.error_number == host::kExcludeFileTooLong) {
      ReportWrongArgument(ExcludeFileTooLongText(file));
      return false;
    }
    StopOnFailure(read, Subsystem::kExcludedUsers);
  }
  return true;
}

// The lookup of the node's user file, made before the first line is
// written, so that no line reaches config.NODE or users.dat through a
// stream the shell opened on one of them. It writes nothing; its failures
// stop the run later, at the step that needs the files.
host::UserFileLocation LookUpHostFiles(const CommandLine& line) {
  if (line.operands.empty()) return host::UserFileLocation{};
  host::UserFileLocation location = host::LocateUserFile(line.operands.front(), line.drives);
  const platform::FileId host_files[] = {location.config_id,
                                         host::UserFileIdentity(location.user_file)};
  KeepStreamsOffHostFiles(host_files);
  return location;
}

int RunSequence(const CommandLine& line, const host::UserFileLocation& location) {
  // Quiet: the lines that tell of a failure only.
  const bool shown = !line.quiet;
  for (const char* banner_line : kBanner) ConsoleLine(banner_line, shown);
  const std::vector<std::string>& arguments = line.operands;

  std::optional<std::vector<RunOptions>> parsed = ParseRunLists(arguments);
  if (!parsed) {
    ConsoleLine(kSyntax1);
    ConsoleLine(kSyntax2);
    ConsoleLine(kSyntax3);
    return kExitUsage;
  }
  const std::vector<RunOptions>& lists = *parsed;
  std::vector<host::RankMode> modes;
  for (const RunOptions& list : lists) modes.push_back(list.Mode);
  // The template first: a wrong one stops the run before any other file
  // is read.
  RunTemplate chosen = LoadRunTemplate(line.template_file, line.drives, modes);
  if (!chosen.warning.empty()) {
    ConsoleLine("moltnray: warning: " + Shown(chosen.warning), shown);
  }
  if (!chosen.wrong.empty()) return ReportWrongArgument(chosen.wrong);
  StopOnFailure(chosen.status, Subsystem::kTemplate);
  // The files the run reads, which no bulletin may be.
  std::vector<NamedFile> named;
  if (line.template_file) AddNamedFile(named, "template", *line.template_file, chosen.file_id);
  // Each bulletin's drive is mapped here, the rest of its name where its
  // target is decided; an unmapped drive stops the run where the bulletins
  // are decided, after the read pass, as any name that leads nowhere does.
  std::vector<host::MappedName> bulletin_names;
  for (const RunOptions& list : lists) {
    bulletin_names.push_back(host::MapDrive(line.drives, list.OutputName));
  }
  // Before config.NODE is opened: a wrong exclude file touches nothing.
  host::ExcludedUsers excluded;
  if (!LoadExcludedUsers(line, &excluded, named)) return kExitUsage;

  StopOnFailure(location.status, Subsystem::kHostConfig);
  host::UserFile users;
  if (!host::OpenUserFile(location.user_file, users).ok()) {
    ConsoleLine(kNoUserFile);
    return kExitNoUserFile;
  }
  const platform::FileId host_files[] = {location.config_id, users.id};
  KeepStreamsOffHostFiles(host_files);

  // One read pass ranks every list.
  std::vector<scan::TableRequest> tables;
  for (const RunOptions& list : lists) tables.push_back({list.Mode, list.TableSize});
  scan::ScanPlan plan = PlanFor(users, tables);
  // The threads' work needs little stack, and their stacks stay mapped for
  // reuse after they end: small ones leave room when memory is tight.
  // Without them the threads only take more room.
  if (plan.threads > 1) platform::SetThreadStackSize(scan::kThreadStackBytes);
  scan::ScanResult scanned = scan::ReadPass(users.file, excluded, tables, plan);
  StopOnScanFailure(scanned.stop);

  // Every target is decided once the read pass is over, and before any
  // bulletin is written: a name that is refused, leads nowhere, names a
  // file the run reads or an earlier list's bulletin again changes nothing.
  std::vector<platform::BulletinTarget> targets;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    StopOnFailure(bulletin_names[i].status, Subsystem::kBulletin);
    targets.push_back(bulletin::DecideBulletinTarget(bulletin_names[i].path, host_files));
    StopOnFailure(targets[i].status, Subsystem::kBulletin);
    std::string clash = NamedFileClash(named, lists[i].OutputName, targets[i]);
    if (!clash.empty()) return ReportWrongArgument(clash);
    for (std::size_t earlier = 0; earlier < i; ++earlier) {
      if (bulletin::SameBulletin(targets[earlier], targets[i])) {
        return ReportWrongArgument(
            SameBulletinText(lists[earlier].OutputName, lists[i].OutputName));
      }
    }
  }
  // One after another, each replaced whole: a stop part-way leaves the
  // earlier ones new and the rest as they were.
  const std::tm now = RunLocalTime();
  for (std::size_t i = 0; i < lists.size(); ++i) {
    bulletin::BulletinFacts facts{lists[i].Mode, lists[i].TableSize, scanned.totals,
                                  scanned.records, now};
    bulletin::WrittenBulletin written = bulletin::WriteBulletin(
        targets[i], LayoutOf(chosen), facts, users, scanned.rows[i], plan.threads);
    StopOnFailure(written.status,
                  written.read_back_failed ? Subsystem::kUserFile : Subsystem::kBulletin);
    // The rows of this list are no longer needed: a long one does not stay
    // while the next is built.
    std::vector<ranking::RankEntry>().swap(scanned.rows[i]);
    if (i + 1 == lists.size()) {
      StopOnFailure(host::CloseUserFile(users), Subsystem::kUserFile);
    }
    ConsoleLine(kCreatedPrefix + lists[i].OutputName + kCreatedSuffix, shown);
  }
  ConsoleLine(kClosing, shown);
  return 0;
}

}  // namespace

int RunProgram(std::span<const char* const> arguments) {
  platform::ShareOneHeapAmongThreads();
  MemoryForTheStop memory;
  if (!memory.kept) {
    WriteStopMessage(RunStop{kOutOfMemory, Subsystem::kDriver, Operation::kAllocate});
    return kOutOfMemory;
  }
  try {
    StopOnFailure(platform::OpenMissingStandardStreams(), Subsystem::kDriver);
    // The count and the mode hold at most 255 characters, as the host's
    // texts do; the other words name files, whose names are used whole.
    std::vector<std::string> words;
    for (const char* argument : arguments) words.push_back(argument);
    CommandLine line = ParseCommandLine(words);
    for (std::size_t i = 1; line.action == CommandLine::Action::kRun && i < line.operands.size();
         ++i) {
      if (IsCountOrMode(i)) line.operands[i] = host::CutText(line.operands[i]);
    }
    switch (line.action) {
      case CommandLine::Action::kHelp:
        WriteLines(platform::StandardStream::kOutput, kUsage);
        return 0;
      case CommandLine::Action::kVersion: {
        const char* version[] = {"moltnray " MOLTNRAY_VERSION};
        WriteLines(platform::StandardStream::kOutput, version);
        return 0;
      }
      case CommandLine::Action::kWrongOption:
        return ReportWrongUsage(line.wrong_option);
      case CommandLine::Action::kCheck:
        return RunSetupCheck(line, LookUpHostFiles(line));
      case CommandLine::Action::kPrintTemplate:
        StopOnFailure(platform::WriteStandardStream(
                          platform::StandardStream::kOutput,
                          line.plain_template ? bulletin::PlainBuiltInTemplateText()
                                              : std::string(bulletin::BuiltInTemplateText())),
                      Subsystem::kDriver);
        return 0;
      case CommandLine::Action::kRun:
        break;
    }
    return RunSequence(line, LookUpHostFiles(line));
  } catch (const RunStop& stop) {
    if (!stop.user_break) WriteStopMessage(stop);
    return stop.number;
  } catch (const std::bad_alloc&) {
    RunStop stop{kOutOfMemory, Subsystem::kDriver, Operation::kAllocate};
    WriteStopMessage(stop);
    return stop.number;
  } catch (...) {
    // A fault of the program itself: a stop all the same, never an abort.
    RunStop stop{kInternalFailure, Subsystem::kDriver, Operation::kNone};
    WriteStopMessage(stop);
    return stop.number;
  }
}

}  // namespace driver
