#include "bulletin/bulletin_writer.h"

#include <string>

#include "bulletin/bulletin_layout.h"
#include "platform/files.h"

namespace bulletin {

namespace {

constexpr std::size_t kFlushThreshold = 64 * 1024;

struct BulletinOutput {
  platform::ReplacementFile file;
  std::string pending;
};

platform::Status Flush(BulletinOutput& out) {
  platform::Status status =
      platform::WriteFully(out.file.file, out.pending.data(), out.pending.size());
  out.pending.clear();
  return status;
}

platform::Status Write(BulletinOutput& out, const std::string& text) {
  out.pending += text;
  if (out.pending.size() >= kFlushThreshold) return Flush(out);
  return platform::Status{};
}

}  // namespace

BulletinResult WriteBulletin(const host::RunOptions& options, const host::RunTotals& totals,
                             host::UserFile& users, ranking::RankedList& list) {
  BulletinOutput out;
  platform::Status status =
      platform::BeginReplacement(platform::ResolveCase(options.OutputName), out.file);
  if (!status.ok()) return {status};
  out.pending.reserve(kFlushThreshold + 1024);

  status = Write(out, HeaderLines(options.Mode, options.TableSize));
  if (!status.ok()) return {status};
  std::uint16_t rows = 0;
  host::UserRecord record;
  ranking::RankEntry entry;
  while (rows < options.TableSize && ranking::ListPopFront(list, entry)) {
    ++rows;
    status = host::ReadUserRecordAt(users, entry.RecordNumber, record);
    if (!status.ok()) return {status, true};
    status = Write(out, RowLine(options.Mode, rows, host::UserRecordBytes(record.bytes)));
    if (!status.ok()) return {status};
  }
  status = Write(out, FooterLines(totals));
  if (!status.ok()) return {status};
  ranking::ListClear(list);
  status = Flush(out);
  if (!status.ok()) return {status};
  return {platform::CommitReplacement(out.file)};
}

}  // namespace bulletin
