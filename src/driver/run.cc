#include "driver/run.h"

#include <new>
#include <string>
#include <vector>

#include "bulletin/bulletin_template.h"
#include "bulletin/bulletin_writer.h"
#include "driver/command_line.h"
#include "driver/console.h"
#include "driver/console_texts.h"
#include "driver/memory_reserve.h"
#include "driver/parallel_scan.h"
#include "driver/run_options.h"
#include "driver/run_stop.h"
#include "driver/run_template.h"
#include "driver/run_totals.h"
#include "driver/scan_plan.h"
#include "driver/setup_check.h"
#include "driver/usage_text.h"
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

// One line, and the exit code of a wrong command line: the sysop mends the
// file and runs again.
int ReportWrongTemplate(const std::string& what) {
  std::string text = "moltnray: " + what;
  const char* lines[] = {text.c_str()};
  WriteLines(platform::StandardStream::kError, lines);
  return kExitUsage;
}

host::ExcludedUsers LoadExcludedUsers(const CommandLine& line) {
  host::ExcludedUsers excluded;
  for (const std::string& name : line.exclude_names) host::AddExcludedName(excluded, name);
  for (const std::string& file : line.exclude_files) {
    StopOnFailure(host::AddExcludedNamesFromFile(excluded, file), Subsystem::kExcludedUsers);
  }
  return excluded;
}

int RunSequence(const CommandLine& line) {
  for (const char* banner_line : kBanner) ConsoleLine(banner_line);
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
  options.OutputName = arguments[3];
  // The template first: a wrong one stops the run before any other file
  // is read.
  RunTemplate chosen = LoadRunTemplate(line.template_file, options.Mode);
  if (!chosen.wrong.empty()) return ReportWrongTemplate(chosen.wrong);
  StopOnFailure(chosen.status, Subsystem::kTemplate);
  host::ExcludedUsers excluded = LoadExcludedUsers(line);

  host::UserFileLocation location = host::LocateUserFile(options.Node);
  StopOnFailure(location.status, Subsystem::kHostConfig);
  host::UserFile users;
  if (!host::OpenUserFile(location.user_file, users).ok()) {
    ConsoleLine(kNoUserFile);
    return kExitNoUserFile;
  }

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

  const platform::FileId host_files[] = {location.config_id, users.id};
  bulletin::BulletinFacts facts{options.Mode, options.TableSize, totals,
                                host::UserFilePosition(users), RunLocalTime()};
  bulletin::BulletinResult written = bulletin::WriteBulletin(
      LayoutOf(chosen), facts, options.OutputName, users, rows, plan.threads, host_files);
  StopOnFailure(written.status,
                written.reading_users ? Subsystem::kUserFile : Subsystem::kBulletin);
  StopOnFailure(host::CloseUserFile(users), Subsystem::kUserFile);

  ConsoleLine(kCreatedPrefix + options.OutputName + kCreatedSuffix);
  ConsoleLine(kClosing);
  return 0;
}

}  // namespace

int RunProgram(std::span<const char* const> arguments) {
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
    for (std::size_t i = 1; i < line.operands.size() && i < 3; ++i) {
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
