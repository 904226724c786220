#include "driver/setup_check.h"

#include <string>
#include <vector>

#include "driver/console.h"
#include "driver/console_texts.h"
#include "driver/run.h"
#include "driver/run_stop.h"
#include "host/excluded_users.h"
#include "host/host_config.h"
#include "host/user_blocks.h"
#include "host/user_file.h"
#include "host/user_record.h"
#include "platform/bulletin_target.h"
#include "platform/console.h"
#include "platform/files.h"
#include "scan/scan_plan.h"

namespace driver {

namespace {

struct Report {
  std::string text;
  int exit_code = 0;
  std::string stop;  // what the run would print when it stops
};

void Fact(Report& report, const std::string& name, const std::string& value) {
  report.text += name + ": " + value;
  report.text += platform::kLineEnd;
}

// Records the stop a run would make at the first failure.
void WouldStop(Report& report, const platform::Status& status, Subsystem subsystem) {
  if (report.exit_code != 0) return;
  report.exit_code = status.error_number;
  StopMessage message = FormatStopMessage(
      RunStop{status.error_number, subsystem, static_cast<Operation>(status.operation)});
  report.stop.assign(message.text, message.length);
}

// Where a lookup of `path` stopped finding things.
std::string MissingPart(const std::string& path) {
  std::string found = platform::ExistingPart(path);
  if (found.empty()) return "nothing of it exists";
  return found + " exists, " + (found == "/" ? path.substr(1) : path.substr(found.size() + 1)) +
         " does not";
}

std::string Count(long long value, const char* one, const char* many) {
  return std::to_string(value) + " " + (value == 1 ? one : many);
}

std::string SizeOf(const std::string& path) {
  platform::File file;
  std::int64_t size = 0;
  if (!platform::OpenForReading(path, file).ok() || !platform::FileSize(file, &size).ok()) {
    return "its size is unknown";
  }
  return Count(size, "byte", "bytes");
}

void CheckExcluded(Report& report, const host::ExcludedUsers& excluded,
                   const std::vector<long long>& matches) {
  for (std::size_t i = 0; i < excluded.names.size(); ++i) {
    Fact(report, "excluded",
         "\"" + excluded.names[i] + "\" matches " + Count(matches[i], "record", "records"));
  }
}

std::string WriteText(const platform::BulletinTarget& target) {
  using platform::TargetReason;
  switch (target.reason) {
    case TargetReason::kNewFile:
      return "created: the new bulletin gets its name once it is complete";
    case TargetReason::kExistingFile:
      return "replaced whole: the new bulletin is renamed over it once it is complete";
    case TargetReason::kOtherHardLinks:
      return "written in place, not atomically: it has other hard links, and every name shows "
             "the new bulletin";
    case TargetReason::kDirectoryNotWritable:
      return "written in place, not atomically: this user may write it but not its directory";
    case TargetReason::kNotARegularFile:
      return "written as it stands: a FIFO or a character device";
    case TargetReason::kOpenStream:
      return "written to descriptor " + std::to_string(target.descriptor) +
             ", which the program already has open";
    case TargetReason::kEmptyName:
      return "refused: the name is empty";
    case TargetReason::kNotFound:
      return "refused: the name leads nowhere (" + MissingPart(target.path) + ")";
    case TargetReason::kHostFile:
      return "refused: it is config.NODE or users.dat under another name";
    case TargetReason::kUntrustedLink:
      return "refused: a symbolic link owned by another user (only links of this user, of root "
             "or of the owner of the file they lead to are followed)";
    case TargetReason::kBlockDevice:
      return "refused: a block device";
    case TargetReason::kDirectory:
      return "refused: a directory";
    case TargetReason::kNotWritable:
      return "refused: this user may not write it (or, for a new file, its directory)";
    case TargetReason::kStreamNotOpen:
      return "refused: a descriptor the program does not have open";
    case TargetReason::kStreamNotWritable:
      return "refused: a descriptor open for reading only";
    case TargetReason::kLookupFailed:
      break;
  }
  return "refused: the system would not tell (error " + std::to_string(target.status.error_number) +
         ")";
}

// What a run would do with the bulletin's name, decided by the code the
// run uses, which writes nothing.
void CheckBulletin(Report& report, const std::string& name,
                   std::span<const platform::FileId> host_files) {
  platform::BulletinTarget target = platform::DecideBulletinTarget(name, host_files);
  std::string path = target.path.empty() ? name : target.path;
  if (path != name) Fact(report, "bulletin (as given)", name);
  Fact(report, "bulletin", path);
  if (target.write != platform::BulletinWrite::kStream) {
    bool exists = !path.empty() && platform::ExistingPart(path) == path;
    Fact(report, "bulletin exists", exists ? "yes" : "no");
  }
  Fact(report, "bulletin write", WriteText(target));
  if (target.write == platform::BulletinWrite::kRefused) {
    WouldStop(report, target.status, Subsystem::kBulletin);
  }
}

// Reads users.dat as the read pass does; counts the records and the
// records each excluded name matches.
void CheckUserFile(Report& report, const std::string& path, const host::ExcludedUsers& excluded,
                   platform::FileId* id) {
  host::UserFile users;
  platform::Status opened = host::OpenUserFile(path, users);
  if (!opened.ok()) {
    Fact(report, "users.dat",
         path + " cannot be opened (error " + std::to_string(opened.error_number) + "; " +
             MissingPart(path) + ")");
    if (report.exit_code == 0) {
      report.exit_code = kExitNoUserFile;
      report.stop = kNoUserFile;
    }
    return;
  }
  Fact(report, "users.dat", path);
  *id = users.id;
  Fact(report, "users.dat real path", platform::RealPath(path));
  std::int64_t size = 0;
  platform::Status sized = platform::FileSize(users.file, &size);
  if (sized.ok()) {
    const std::int64_t record = static_cast<std::int64_t>(host::kUserRecordSize);
    std::string users_text = Count(size / record, "user", "users");
    if (size % record != 0) users_text += " and " + Count(size % record, "byte", "bytes") + " more";
    Fact(report, "users.dat size", Count(size, "byte", "bytes") + ": " + users_text);
  }
  std::vector<long long> matches(excluded.names.size(), 0);
  // Block by block to the file's end, as the read pass goes.
  std::vector<unsigned char> bytes(scan::kDefaultBlockRecords * host::kUserRecordSize);
  platform::Status status;
  host::RecordCursor cursor;
  for (std::int64_t count = 0; status.ok();) {
    status = host::NextBlockRecords(users.file, cursor,
                                    static_cast<std::int64_t>(scan::kDefaultBlockRecords), &count);
    if (!status.ok() || count == 0) break;
    host::RecordBlock block = host::ReadRecordBlock(users.file, cursor.next,
                                                    static_cast<std::size_t>(count), bytes.data());
    for (std::size_t i = 0; i < block.records && !host::NoUsersExcluded(excluded); ++i) {
      int match = host::MatchExcludedUser(
          excluded,
          host::UserRecordBytes(bytes.data() + i * host::kUserRecordSize, host::kUserRecordSize));
      if (match >= 0) ++matches[static_cast<std::size_t>(match)];
    }
    cursor.next += static_cast<std::int64_t>(block.records);
    status = block.status;
  }
  WouldStop(report, status, Subsystem::kUserFile);
  CheckExcluded(report, excluded, matches);
}

}  // namespace

int RunSetupCheck(const CommandLine& line) {
  Report report;
  if (line.operands.empty() || line.operands.size() > 2) {
    return ReportWrongUsage("--check takes NODE and an optional OUTFILE");
  }
  host::ExcludedUsers excluded;
  for (const std::string& name : line.exclude_names) host::AddExcludedName(excluded, name);
  for (const std::string& file : line.exclude_files) {
    platform::Status read = host::AddExcludedNamesFromFile(excluded, file);
    Fact(report, "exclude file", file + (read.ok() ? "" : " cannot be read"));
    WouldStop(report, read, Subsystem::kExcludedUsers);
  }

  host::UserFileLocation location = host::LocateUserFile(line.operands[0]);
  platform::FileId users_id;
  Fact(report, "SYSTEM",
       location.system.empty() ? "(not set: config.NODE is looked for in /)" : location.system);
  WouldStop(report, location.status, Subsystem::kHostConfig);
  if (location.status.ok()) {
    Fact(report, "configuration", location.config_path);
    Fact(report, "users.dat directory (as stored)", location.directory);
    CheckUserFile(report, location.user_file, excluded, &users_id);
  } else if (location.status.operation == platform::Operation::kOpen) {
    Fact(report, "configuration",
         location.config_path + " cannot be opened (error " +
             std::to_string(location.status.error_number) + "; " +
             MissingPart(location.config_path) + ")");
  } else {
    Fact(report, "configuration",
         location.config_path + " cannot be read whole (error " +
             std::to_string(location.status.error_number) + "; " + SizeOf(location.config_path) +
             ", fewer than the " + std::to_string(host::kConfigBlockSize) + " a run reads)");
  }

  if (line.operands.size() == 2) {
    const platform::FileId host_files[] = {location.config_id, users_id};
    CheckBulletin(report, line.operands[1], host_files);
  }

  Fact(report, "verdict",
       report.exit_code == 0 ? "a run would work"
                             : "a run would stop: " + report.stop + " (exit code " +
                                   std::to_string(report.exit_code) + ")");
  StopOnFailure(platform::WriteStandardStream(platform::StandardStream::kOutput, report.text),
                Subsystem::kDriver);
  return report.exit_code;
}

}  // namespace driver
