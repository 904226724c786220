#include "driver/plan/run_log.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "bulletin/bulletin_target.h"
#include "driver/words/run_stop.h"
#include "driver/words/shown_text.h"
#include "driver/words/stop_words.h"
#include "platform/console.h"
#include "platform/own_files.h"
#include "platform/target_facts.h"

namespace driver {

namespace {

// The log where its decision found it: a descriptor's name (/dev/stderr)
// is the process's own, as it stands; a file is opened following no link.
platform::Status OpenLog(platform::FileSystem& fs, const RunLog& log, platform::File& file,
                         bool append) {
  if (log.descriptor) {
    return append ? fs.OpenForAppending(log.path, file) : fs.OpenForReading(log.path, file);
  }
  return append ? fs.OpenForAppendingWithoutLinks(log.path, file)
                : fs.OpenForReadingWithoutLinks(log.path, file);
}

// The file's size and whether its last byte is no line end (a note written
// by hand, say, which the next line must not be would_glue to). A file that
// cannot be read is taken to end as a log does.
LogEnd EndOf(platform::FileSystem& fs, const RunLog& log) {
  LogEnd end;
  platform::File file;
  if (!OpenLog(fs, log, file, false).ok()) return end;
  if (!fs.FileSize(file, &end.size).ok() || end.size <= 0) return end;
  char last = 0;
  end.misses_line_end = fs.ReadExactlyAt(file, &last, 1, end.size - 1).ok() && last != '\n';
  return end;
}

void Tell(const std::string& text) {
  WriteOffHostFiles(platform::StandardStream::kError, text + std::string(platform::kLineEnd));
}

std::string NotWrittenText(const RunLog& log, const std::string& what,
                           const platform::Status& status) {
  std::string cause = !log.mapped.status.ok() ? UnmappedWords(log.mapped.unmapped_drive)
                                              : CauseWords(status.error_number);
  // Another user's file, as one a run as root made: whose it is.
  if (log.decided.reason == platform::TargetReason::kNotWritable &&
      status.error_number == log.decided.status.error_number) {
    cause += ", " + NotWritableWords(log.decided);
  }
  return "log " + FileStopWords(log.name, log.mapped.path, what + ": " + cause) +
         "; the run goes on without it";
}

void TellNotWritten(const RunLog& log, const std::string& what, const platform::Status& status) {
  Tell("moltnray: " + NotWrittenText(log, what, status));
}

}  // namespace

RunLog LookAtRunLog(platform::FileSystem& fs, const std::optional<std::string>& name,
                    const host::DriveMap& drives) {
  RunLog log;
  if (!name) return log;
  log.given = true;
  log.name = *name;
  // Named as every other file: a DOS name, in any case.
  log.mapped = host::MapHostName(fs, drives, *name);
  log.opened = log.mapped.status;
  if (!log.opened.ok()) return log;
  const platform::TargetFacts facts = fs.GatherTargetFacts(log.mapped.path);
  log.place = PlaceOf("log", log.name, facts);
  log.id = log.place.id;
  // Decided as a bulletin is (its rule for links in every part of the
  // name, no directory, no block device, a file this user may write), and
  // opened, at the run's end, where that decision found it, following no
  // link.
  log.decided = bulletin::DecideFromFacts(facts, {});
  const platform::BulletinTarget& target = log.decided;
  log.opened = target.status;
  log.link_refused = target.reason == platform::TargetReason::kUntrustedLink;
  log.path = target.path;
  log.descriptor = target.descriptor >= 0;
  if (log.opened.ok() && !log.place.device) log.end = EndOf(fs, log);
  return log;
}

std::string LogNotOpenedText(const RunLog& log) {
  if (!log.given || log.opened.ok()) return {};
  return NotWrittenText(log, "cannot be opened", log.opened);
}

std::string LogNotWrittenText(const RunLog& log) {
  // What its decision knows the open or the write meets: a socket, a
  // controlling terminal the process has not, a device that takes no byte.
  // A replacement's stop (a sticky directory) is none of the log's, which
  // is only added to.
  using platform::WriteStopReason;
  const WriteStopReason reason = log.decided.stop.reason;
  if (!log.given || !log.opened.ok() ||
      (reason != WriteStopReason::kSocket && reason != WriteStopReason::kAlwaysFull &&
       reason != WriteStopReason::kNoControllingTerminal)) {
    return {};
  }
  const platform::Status& status = log.decided.stop.status;
  return NotWrittenText(
      log,
      status.operation == platform::Operation::kWrite ? "cannot be written" : "cannot be opened",
      status);
}

std::string RunLogLine(const std::tm& time, const std::string* node, const std::string& words,
                       std::span<const std::string> warnings, int exit_code) {
  char stamp[80];  // room for any int the fields hold, so no stamp is cut
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d:%02d", time.tm_year + 1900,
                time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
  std::string line = stamp;
  line += node ? " node " + Shown(*node) + ": " : std::string(" ");
  line += words;
  for (const std::string& warning : warnings) line += "; warning: " + Shown(warning);
  line += "; exit " + std::to_string(exit_code);
  line += platform::kLineEnd;
  return line;
}

void AppendToRunLog(platform::FileSystem& fs, RunLog& log, const std::string& line) {
  if (!log.given) return;
  if (!log.clash.empty()) {
    if (!log.clash_stops)
      Tell("moltnray: log " + Shown(log.name) + ": not written: " + Shown(log.clash));
    return;
  }
  if (!log.files_known) {
    Tell("moltnray: log " + Shown(log.name) + ": not written, as " +
         (log.unknown.empty() ? "the run stopped before it found its files" : log.unknown));
    return;
  }
  if (const std::string refused = LogNotWrittenText(log); !refused.empty()) {
    Tell("moltnray: " + refused);
    return;
  }
  if (log.opened.ok()) log.opened = OpenLog(fs, log, log.file, true);
  if (!log.opened.ok()) {
    TellNotWritten(log, "cannot be opened", log.opened);
    return;
  }
  // Ended so when the run began and still: a line of another run that is
  // being written shows as such an end only for the moment of its write.
  bool would_glue = false;
  if (log.end.misses_line_end) {
    const LogEnd end = EndOf(fs, log);
    would_glue = end.misses_line_end && end.size == log.end.size;
  }
  const std::string bytes = would_glue ? std::string(platform::kLineEnd) + line : line;
  platform::Status written = fs.AppendOnce(log.file, bytes);
  if (written.ok()) written = fs.CloseFile(log.file);
  if (!written.ok()) TellNotWritten(log, "cannot be written", written);
}

}  // namespace driver
