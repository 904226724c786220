#include "bulletin/row_readback.h"

#include <algorithm>
#include <numeric>

#include "bulletin/bulletin_layout.h"

namespace bulletin {

namespace {

// Records read at once for neighbouring rows, and the most records between
// two of them that one read takes along: reading 8 KB costs about one
// system call.
constexpr std::size_t kGroupRecords = 64;
constexpr std::int32_t kMostGap = 8;

void AddLine(RowLines& lines, host::RankMode mode, std::size_t row, host::UserRecordBytes record) {
  lines.begin[row] = static_cast<std::uint32_t>(lines.text.size());
  lines.text += RowLine(mode, static_cast<std::uint16_t>(row + 1), record);
  lines.end[row] = static_cast<std::uint32_t>(lines.text.size());
}

}  // namespace

RowLines ReadBackRows(host::UserFile& users, host::RankMode mode,
                      std::span<const ranking::RankEntry> rows) {
  RowLines lines;
  lines.begin.assign(rows.size(), 0);
  lines.end.assign(rows.size(), 0);
  lines.first_failed = rows.size();
  lines.text.reserve(rows.size() * 112);

  std::vector<std::uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return rows[a].RecordNumber < rows[b].RecordNumber;
  });

  std::vector<unsigned char> bytes(kGroupRecords * host::kUserRecordSize);
  std::size_t at = 0;
  while (at < order.size()) {
    const std::int32_t first = rows[order[at]].RecordNumber;
    std::size_t end = at + 1;
    while (end < order.size()) {
      std::int32_t next = rows[order[end]].RecordNumber;
      if (next - rows[order[end - 1]].RecordNumber > kMostGap ||
          static_cast<std::size_t>(next - first) >= kGroupRecords) {
        break;
      }
      ++end;
    }
    const std::int32_t last = rows[order[end - 1]].RecordNumber;
    std::size_t count = static_cast<std::size_t>(last - first) + 1;
    if (host::ReadUserRecordsAt(users, first, count, bytes.data()).ok()) {
      for (std::size_t i = at; i < end; ++i) {
        std::size_t offset =
            static_cast<std::size_t>(rows[order[i]].RecordNumber - first) * host::kUserRecordSize;
        AddLine(lines, mode, order[i],
                host::UserRecordBytes(bytes.data() + offset, host::kUserRecordSize));
      }
    } else {
      // Each record on its own, so that each row fails or not as a read of
      // its record alone would.
      host::UserRecord record;
      for (std::size_t i = at; i < end; ++i) {
        platform::Status status =
            host::ReadUserRecordAt(users, rows[order[i]].RecordNumber, record);
        if (status.ok()) {
          AddLine(lines, mode, order[i], host::UserRecordBytes(record.bytes));
        } else if (order[i] < lines.first_failed) {
          lines.first_failed = order[i];
          lines.status = status;
        }
      }
    }
    at = end;
  }
  return lines;
}

}  // namespace bulletin
