#include "driver/run.h"

#include <new>
#include <string>
#include <vector>

#include "bulletin/bulletin_writer.h"
#include "driver/console.h"
#include "driver/console_texts.h"
#include "driver/memory_reserve.h"
#include "driver/run_options.h"
#include "driver/run_stop.h"
#include "driver/run_totals.h"
#include "host/dos_text.h"
#include "host/host_config.h"
#include "host/run_state.h"
#include "host/user_file.h"
#include "platform/console.h"
#include "ranking/ranked_list.h"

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

// Every record: its numbers into the totals, its key into the ranked list.
void ReadPass(const host::RunOptions& options, host::UserFile& users, host::RunTotals& totals,
              ranking::RankedList& list) {
  host::UserRecord scratch;
  platform::Status status;
  for (;;) {
    std::int32_t record_number = host::UserFilePosition(users);
    std::optional<host::UserRecordBytes> record = host::ReadNextUserRecord(users, scratch, &status);
    if (!record) break;
    AddToTotals(totals, *record);
    double key = options.Mode == host::RankMode::kUploads ? host::RecordUploadBytes(*record)
                                                          : host::RecordDownloadBytes(*record);
    StopOnRankingFailure(ranking::ListInsert(list, ranking::RankEntry{record_number, key}));
  }
  StopOnFailure(status, Subsystem::kUserFile);
}

int RunSequence(const std::vector<std::string>& arguments) {
  for (const char* line : kBanner) ConsoleLine(line);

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

  host::UserFileLocation location = host::LocateUserFile(options.Node);
  StopOnFailure(location.status, Subsystem::kHostConfig);
  host::UserFile users;
  if (!host::OpenUserFile(location.user_file, users).ok()) {
    ConsoleLine(kNoUserFile);
    return kExitNoUserFile;
  }

  ranking::RankedList list;
  ranking::ListInit(list);
  ReadPass(options, users, totals, list);

  const platform::FileId host_files[] = {location.config_id, users.id};
  bulletin::BulletinResult written =
      bulletin::WriteBulletin(options, totals, users, list, host_files);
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
    // texts do; the node and the bulletin name files, whose names are whole.
    std::vector<std::string> words;
    for (const char* argument : arguments) {
      bool names_a_file = words.empty() || words.size() == 3;
      words.push_back(names_a_file ? std::string(argument) : host::CutText(argument));
    }
    return RunSequence(words);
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
