#include "driver/setup_check.h"

#include <string>
#include <vector>

#include "driver/console_texts.h"
#include "driver/run.h"
#include "driver/run_stop.h"
#include "host/excluded_users.h"
#include "host/host_config.h"
#include "host/user_file.h"
#include "platform/console.h"
#include "platform/files.h"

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

// Reads users.dat as the read pass does; counts the records and the
// records each excluded name matches.
void CheckUserFile(Report& report, const std::string& path, const host::ExcludedUsers& excluded) {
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
  Fact(report, "users.dat real path", platform::RealPath(path));
  std::int64_t size = 0;
  platform::Status sized = platform::FileSize(users.file, &size);
  if (sized.ok()) {
    std::string users_text = Count(size / 1000, "user", "users");
    if (size % 1000 != 0) users_text += " and " + Count(size % 1000, "byte", "bytes") + " more";
    Fact(report, "users.dat size", Count(size, "byte", "bytes") + ": " + users_text);
  }
  std::vector<long long> matches(excluded.names.size(), 0);
  host::UserRecord scratch;
  platform::Status status;
  while (std::optional<host::UserRecordBytes> record =
             host::ReadNextUserRecord(users, scratch, &status)) {
    int match = host::NoUsersExcluded(excluded) ? -1 : host::MatchExcludedUser(excluded, *record);
    if (match >= 0) ++matches[static_cast<std::size_t>(match)];
  }
  WouldStop(report, status, Subsystem::kUserFile);
  CheckExcluded(report, excluded, matches);
}

}  // namespace

int RunSetupCheck(const CommandLine& line) {
  Report report;
  if (line.operands.empty() || line.operands.size() > 2) {
    const char* lines[] = {"moltnray: --check takes NODE and an optional OUTFILE",
                           "Try 'moltnray --help' for more information."};
    std::string text;
    for (const char* l : lines) text += std::string(l) + std::string(platform::kLineEnd);
    StopOnFailure(platform::WriteStandardStream(platform::StandardStream::kError, text),
                  Subsystem::kDriver);
    return kExitUsage;
  }
  host::ExcludedUsers excluded;
  for (const std::string& name : line.exclude_names) host::AddExcludedName(excluded, name);
  for (const std::string& file : line.exclude_files) {
    std::string text;
    platform::Status read = platform::ReadWholeFile(file, &text);
    Fact(report, "exclude file", file + (read.ok() ? "" : " cannot be read"));
    WouldStop(report, read, Subsystem::kExcludedUsers);
    host::AddExcludedNamesFromText(excluded, text);
  }

  host::UserFileLocation location = host::LocateUserFile(line.operands[0]);
  Fact(report, "SYSTEM",
       location.system.empty() ? "(not set: config.NODE is looked for in /)" : location.system);
  WouldStop(report, location.status, Subsystem::kHostConfig);
  if (location.status.ok()) {
    Fact(report, "configuration", location.config_path);
    Fact(report, "users.dat directory (as stored)", location.directory);
    CheckUserFile(report, location.user_file, excluded);
  } else if (location.status.operation == platform::Operation::kOpen) {
    Fact(report, "configuration",
         location.config_path + " cannot be opened (error " +
             std::to_string(location.status.error_number) + "; " +
             MissingPart(location.config_path) + ")");
  } else {
    Fact(report, "configuration",
         location.config_path + " cannot be read whole (error " +
             std::to_string(location.status.error_number) + "; " + SizeOf(location.config_path) +
             ", fewer than the 10000 a run reads)");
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
