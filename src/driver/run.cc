#include "driver/run.h"

#include <new>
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
#include "driver/parallel_scan.h"
#include "driver/run_options.h"
#include "driver/run_stop.h"
#include "driver/run_template.h"
#include "driver/run_totals.h"
#include "driver/scan_plan.h"
#include "driver/setup_check.h"
#include "driver/usage_text.h"
#include "host/dos_drives.h"
#include "host/dos_text.h"
#include "host/excluded_users.h"
#include "host/host_config.h"
#include "host/run_state.h"
#include "host/user_file.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/process.h"
#include "ranking/ranked_list.h"

#ifndef MOLTNRAY_VERSION
#define MOLTNRAY_VERSION "unknown"
#endif

namespace driver {

namespace {

void StopOnRankingFailure(ranking::InsertResult result) {
  switch (result) {
    case ranking::InsertResult::kInserted:
      return;
    case ranking::InsertResult::kOutOfMemory:
      Stop(kOutOfMemory, Subsystem::kRanking, Operation::kAllocate);
    case ranking::InsertResult::kNotANumber:
      Stop(kFloatInvalid, Subsystem::kRanking, Operation::kCompare);
  }
}

// Every record: its numbers into the totals, and its key, unless the user
// is excluded, into the ranked list.
void ReadPass(const host::RunOptions& options, const host::ExcludedUsers& excluded,
              host::UserFile& users, host::RunTotals& totals, ranking::RankedList& list) {
  host::UserRecord scratch;
  platform::Status status;
  for (;;) {
    std::int32_t record_number = host::UserFilePosition(users);
    std::optional<host::UserRecordBytes> record = host::ReadNextUserRecord(users, scratch, &status);
    if (!record) break;
    AddToTotals(totals, *record);
    if (!host::NoUsersExcluded(excluded) && host::MatchExcludedUser(excluded, *record) >= 0) {
      continue;
    }
    double key = options.Mode == host::RankMode::kUploads    ? host::RecordUploadBytes(*record)
                 : options.Mode == host::RankMode::kCalls    ? host::RecordCalls(*record)
                 : options.Mode == host::RankMode::kMessages ? host::RecordMessages(*record)
                                                             : host::RecordDownloadBytes(*record);
    StopOnRankingFailure(ranking::ListInsert(list, ranking::RankEntry{record_number, key}));
  }
  StopOnFailure(status, Subsystem::kUserFile);
}

// The threads for this file, from the processors, its size and the
// environment. A size that cannot be had leaves the single-thread pass to
// report it.
ScanPlan PlanFor(host::UserFile& users, std::size_t table_size, std::int64_t* file_size) {
  *file_size = 0;
  if (!platform::FileSize(users.file, file_size).ok()) return ScanPlan{};
  return PlanScan(platform::EnvironmentValue(kThreadsVariable),
                  platform::EnvironmentValue(kBlockRecordsVariable),
                  platform::AvailableProcessors(), *file_size, table_size);
}

// The names to leave out; false, when a file is too long, after saying so.
bool LoadExcludedUsers(const CommandLine& line, host::ExcludedUsers* excluded) {
  for (const std::string& name : line.exclude_names) host::AddExcludedName(*excluded, name);
  for (const std::string& file : line.exclude_files) {
    // Named as every other file: a DOS name, in any case.
    host::MappedName mapped = host::MapHostName(line.drives, file);
    StopOnFailure(mapped.status, Subsystem::kExcludedUsers);
    platform::Status read = host::AddExcludedNamesFromFile(*excluded, mapped.path);
    if (read.error_number == host::kExcludeFileTooLong) {
      ReportWrongArgument(ExcludeFileTooLongText(file));
      return false;
    }
    StopOnFailure(read, Subsystem::kExcludedUsers);
  }
  return true;
}

int RunSequence(const CommandLine& line) {
  // Quiet: the lines that tell of a failure only.
  const bool shown = !line.quiet;
  for (const char* banner_line : kBanner) ConsoleLine(banner_line, shown);
  const std::vector<std::string>& arguments = line.operands;

  host::RunTotals totals;
  host::RunOptions options;
  // The table size is parsed before the argument count is checked.
  options.TableSize = ParseTableSize(arguments.size() >= 2 ? arguments[1] : std::string());
  if (arguments.size() != 4) {
    ConsoleLine(kSyntax1);
    ConsoleLine(kSyntax2);
    return kExitUsage;
  }
  options.Node = arguments[0];
  options.Mode = ParseMode(arguments[2]);
  // The template first: a wrong one stops the run before any other file
  // is read.
  RunTemplate chosen = LoadRunTemplate(line.template_file, line.drives, options.Mode);
  if (!chosen.wrong.empty()) return ReportWrongArgument(chosen.wrong);
  StopOnFailure(chosen.status, Subsystem::kTemplate);
  // The bulletin's drive is mapped here, the rest of its name where its
  // target is decided; an unmapped drive stops the run where the bulletin
  // is made, after the read pass, as any name that leads nowhere does.
  host::MappedName bulletin_name = host::MapDrive(line.drives, arguments[3]);
  options.OutputName = bulletin_name.path;
  // Before config.NODE is opened: a wrong exclude file touches nothing.
  host::ExcludedUsers excluded;
  if (!LoadExcludedUsers(line, &excluded)) return kExitUsage;

  host::UserFileLocation location = host::LocateUserFile(options.Node, line.drives);
  const platform::FileId config_file[] = {location.config_id};
  KeepStreamsOffHostFiles(config_file);
  StopOnFailure(location.status, Subsystem::kHostConfig);
  host::UserFile users;
  if (!host::OpenUserFile(location.user_file, users).ok()) {
    ConsoleLine(kNoUserFile);
    return kExitNoUserFile;
  }
  const platform::FileId host_files[] = {location.config_id, users.id};
  KeepStreamsOffHostFiles(host_files);

  std::vector<ranking::RankEntry> rows;
  std::int64_t file_size = 0;
  ScanPlan plan = PlanFor(users, options.TableSize, &file_size);
  // The threads' work needs little stack, and their stacks stay mapped for
  // reuse after they end: small ones leave room when memory is tight.
  // Without them the threads only take more room.
  if (plan.threads > 1) platform::SetThreadStackSize(kThreadStackBytes);
  if (plan.threads < 2 ||
      !ParallelReadPass(options, excluded, users, file_size, plan, totals, rows)) {
    ranking::RankedList list;
    // Only the rows of the table are ever taken off.
    ranking::ListInit(list, options.TableSize);
    ReadPass(options, excluded, users, totals, list);
    rows = ranking::ListTakeRows(list, options.TableSize);
  }

  StopOnFailure(bulletin_name.status, Subsystem::kBulletin);
  // Decided once the read pass is over, and before anything is written.
  platform::BulletinTarget target = bulletin::DecideBulletinTarget(options.OutputName, host_files);
  StopOnFailure(target.status, Subsystem::kBulletin);
  bulletin::BulletinFacts facts{options.Mode, options.TableSize, totals,
                                host::UserFilePosition(users), RunLocalTime()};
  bulletin::BulletinResult written =
      bulletin::WriteBulletin(target, LayoutOf(chosen), facts, users, rows, plan.threads);
  StopOnFailure(written.status,
                written.reading_users ? Subsystem::kUserFile : Subsystem::kBulletin);
  StopOnFailure(host::CloseUserFile(users), Subsystem::kUserFile);

  ConsoleLine(kCreatedPrefix + arguments[3] + kCreatedSuffix, shown);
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
    for (std::size_t i = 1;
         line.action == CommandLine::Action::kRun && i < line.operands.size() && i < 3; ++i) {
      line.operands[i] = host::CutText(line.operands[i]);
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
        return RunSetupCheck(line);
      case CommandLine::Action::kPrintTemplate:
        StopOnFailure(platform::WriteStandardStream(platform::StandardStream::kOutput,
                                                    bulletin::BuiltInTemplateText()),
                      Subsystem::kDriver);
        return 0;
      case CommandLine::Action::kRun:
        break;
    }
    return RunSequence(line);
  } catch (const RunStop& stop) {
    if (!stop.user_break) WriteStopMessage(stop);
    return stop.number;
  } catch (const std::bad_alloc&) {
    RunStop stop{kOutOfMemory, Subsystem::kDriver, Operation::kAllocate};
    WriteStopMessage(stop);
    return stop.number;
  }
}

}  // namespace driver
