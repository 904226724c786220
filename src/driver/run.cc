#include "driver/run.h"

#include <new>

#include "bulletin/bulletin_writer.h"
#include "driver/console_texts.h"
#include "driver/run_options.h"
#include "driver/run_state.h"
#include "driver/run_totals.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "platform/console.h"
#include "platform/run_stop.h"
#include "ranking/ranked_list.h"

namespace driver {

namespace {

int RunSequence(const std::vector<std::string>& arguments) {
  for (const char* line : kBanner) platform::ConsoleLine(line);

  RunTotals totals;
  RunOptions options;
  // The table size is parsed before the argument count is checked.
  options.TableSize = ParseTableSize(arguments.size() >= 2 ? arguments[1] : std::string());
  if (arguments.size() != 4) {
    platform::ConsoleLine(kSyntax1);
    platform::ConsoleLine(kSyntax2);
    return kExitUsage;
  }
  options.Node = arguments[0];
  options.Mode = ParseMode(arguments[2]);
  options.OutputName = arguments[3];

  std::string user_file_name = host::LocateUserFile(options.Node);
  host::UserFile users;
  if (!host::OpenUserFile(user_file_name, users)) {
    platform::ConsoleLine(kNoUserFile);
    return kExitNoUserFile;
  }

  ranking::RankedList list;
  ranking::ListInit(list);
  ranking::ListReserve(list, host::UserFileRecordCount(users));
  host::UserRecord scratch;
  while (!host::UserFileAtEnd(users)) {
    std::int32_t record_number = host::UserFilePosition(users);
    const unsigned char* record = host::ReadUserRecord(users, scratch);
    AddToTotals(totals, record);
    double key = options.Mode == RankMode::kUploads ? host::RecordUploadBytes(record)
                                                    : host::RecordDownloadBytes(record);
    ranking::InsertResult inserted =
        ranking::ListInsert(list, ranking::RankEntry{record_number, key});
    if (inserted == ranking::InsertResult::kOutOfMemory) {
      platform::Stop(platform::kOutOfMemory, platform::Subsystem::kRanking,
                     platform::Operation::kAllocate);
    }
    if (inserted == ranking::InsertResult::kNotANumber) {
      platform::Stop(platform::kFloatInvalid, platform::Subsystem::kRanking,
                     platform::Operation::kCompare);
    }
  }

  bulletin::WriteBulletin(options, totals, users, list);
  host::CloseUserFile(users);

  platform::ConsoleLine(kCreatedPrefix + options.OutputName + kCreatedSuffix);
  platform::ConsoleLine(kClosing);
  return 0;
}

}  // namespace

int RunProgram(const std::vector<std::string>& arguments) {
  try {
    return RunSequence(arguments);
  } catch (const platform::RunStop& stop) {
    platform::WriteStopMessage(platform::StopMessage(stop));
    return stop.number;
  } catch (const platform::UserBreak&) {
    return platform::kUserBreakExit;
  } catch (const std::bad_alloc&) {
    platform::RunStop stop{platform::kOutOfMemory,
                           {platform::Subsystem::kDriver, platform::Operation::kAllocate}};
    platform::WriteStopMessage(platform::StopMessage(stop));
    return stop.number;
  }
}

}  // namespace driver
