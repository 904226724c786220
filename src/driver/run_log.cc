#include "driver/run_log.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "bulletin/bulletin_target.h"
#include "driver/run_stop.h"
#include "driver/shown_text.h"
#include "driver/stop_words.h"
#include "platform/console.h"
#include "platform/own_files.h"

namespace driver {

namespace {

// A file that ends where a line ends, or holds nothing: what a log looks
// like, and what the host's binary files hardly ever do.
bool EndsWithLineEnd(const std::string& path) {
  platform::File file;
  // A file that cannot be read back counts as no log, so the line is refused.
  if (!platform::OpenForReading(path, file).ok()) return false;
  std::int64_t size = 0;
  if (!platform::FileSize(file, &size).ok()) return false;
  // A log just created is empty and must pass; this also keeps the offset below from being -1.
  if (size == 0) return true;
  char last = 0;
  return platform::ReadExactlyAt(file, &last, 1, size - 1).ok() && last == '\n';
}

void TellNotWritten(const RunLog& log, const std::string& what, const platform::Status& status) {
  // `mapped` is asked first, since only it knows the drive that failed.
  std::string cause = !log.mapped.status.ok()
                          ? std::string("no --drive maps drive ") + log.mapped.unmapped_drive + ":"
                          : CauseWords(status.error_number);
  std::string text = "moltnray: log " +
                     FileStopWords(log.name, log.mapped.path, what + ": " + cause) +
                     "; the run goes on without it";
  text += platform::kLineEnd;
  WriteOffHostFiles(platform::StandardStream::kError, text);
}

}  // namespace

RunLog OpenRunLog(const std::optional<std::string>& name, const host::DriveMap& drives,
                  bool append) {
  RunLog log;
  if (!name) return log;
  log.given = true;
  log.name = *name;
  // Named as every other file: a DOS name, in any case.
  log.mapped = host::MapHostName(drives, *name);
  log.opened = log.mapped.status;
  if (!log.opened.ok()) return log;
  // Decided as a bulletin is (its rule for links in every part of the
  // name, no directory, no block device, a file this user may write), and
  // opened where that decision found it, following no link.
  const platform::BulletinTarget target = bulletin::DecideBulletinTarget(log.mapped.path, {});
  log.id = target.file_id;
  log.opened = target.status;
  log.link_refused = target.reason == platform::TargetReason::kUntrustedLink;
  if (!append || !log.opened.ok()) return log;
  // A descriptor's name (/dev/stderr) is the process's own, as it stands.
  log.opened = target.descriptor >= 0
                   ? platform::OpenForAppending(target.path, log.file)
                   : platform::OpenForAppendingWithoutLinks(target.path, log.file);
  if (log.opened.ok()) platform::FileIdentity(log.file, &log.id);
  return log;
}

std::string RunLogLine(const std::tm& time, const std::string* node, const std::string& words,
                       int exit_code) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900,
                time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  std::string line = stamp;
  line += node ? " node " + Shown(*node) + ": " : std::string(" ");
  line += words + "; exit " + std::to_string(exit_code);
  line += platform::kLineEnd;
  return line;
}

void AppendToRunLog(RunLog& log, const std::string& line) {
  // A clash stays silent here, as CheckLog has already made it a stop with its own message.
  if (!log.given || !log.clash.empty()) return;
  if (!log.opened.ok()) {
    TellNotWritten(log, "cannot be opened", log.opened);
    return;
  }
  if (!log.hosts_known && !EndsWithLineEnd(log.mapped.path)) {
    TellNotWritten(log, "not written, it does not end as a log does",
                   platform::Failure(platform::kAccessDenied, platform::Operation::kWrite));
    return;
  }
  platform::Status written = platform::AppendOnce(log.file, line);
  // The close counts as part of the write, so its failure is told too; the log takes one line
  // only.
  if (written.ok()) written = platform::CloseFile(log.file);
  if (!written.ok()) TellNotWritten(log, "cannot be written", written);
}

}  // namespace driver
