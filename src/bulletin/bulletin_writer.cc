#include "bulletin/bulletin_writer.h"

#include <string>

#include "bulletin/bulletin_layout.h"
#include "platform/bulletin_target.h"
#include "platform/replacement.h"

namespace bulletin {

namespace {

// Room for a row and more: the whole bulletin is made in one piece.
constexpr std::size_t kRowRoom = 128;
constexpr std::size_t kFrameRoom = 4096;

}  // namespace

BulletinResult WriteBulletin(const host::RunOptions& options, const host::RunTotals& totals,
                             host::UserFile& users, ranking::RankedList& list,
                             std::span<const platform::FileId> host_files) {
  platform::BulletinTarget target = platform::DecideBulletinTarget(options.OutputName, host_files);
  platform::ReplacementFile out;
  platform::Status status = platform::BeginReplacement(target, out);
  if (!status.ok()) return {status};

  // Complete before a byte of it is written: a write in place or to a
  // stream never shows half a bulletin, whatever stops the run meanwhile.
  std::uint16_t row_count = options.TableSize;
  if (host::UserFilePosition(users) < row_count) {
    row_count = static_cast<std::uint16_t>(host::UserFilePosition(users));
  }
  std::string bulletin;
  bulletin.reserve(kFrameRoom + std::size_t{row_count} * kRowRoom);
  bulletin += HeaderLines(options.Mode, options.TableSize);
  std::uint16_t rows = 0;
  host::UserRecord record;
  ranking::RankEntry entry;
  while (rows < options.TableSize && ranking::ListPopFront(list, entry)) {
    ++rows;
    status = host::ReadUserRecordAt(users, entry.RecordNumber, record);
    if (!status.ok()) return {status, true};
    bulletin += RowLine(options.Mode, rows, host::UserRecordBytes(record.bytes));
  }
  bulletin += FooterLines(totals);
  ranking::ListClear(list);
  return {platform::CommitReplacement(out, bulletin)};
}

}  // namespace bulletin
