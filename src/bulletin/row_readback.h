#ifndef MOLTNRAY_BULLETIN_ROW_READBACK_H_
#define MOLTNRAY_BULLETIN_ROW_READBACK_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_layout.h"
#include "host/user_file.h"
#include "platform/status.h"
#include "ranking/rank_entry.h"
#include "scan/period_row.h"

namespace bulletin {

// The table's rows, each read back from users.dat by its record number and
// formatted. The reads go in record-number order, neighbours in one read,
// split over threads for a large table; the lines are kept for writing in
// table order.
struct RowLines {
  std::vector<std::string> texts;    // the lines, one text per part of the rows
  std::vector<std::uint32_t> begin;  // per row, where its line starts in its text
  std::vector<std::uint32_t> end;
  std::vector<std::uint8_t> part;  // per row, which text holds its line
  // The first row, in table order, whose record could not be read, and why;
  // rows.size() when every one was read.
  std::size_t first_failed = 0;
  platform::Status status;
};

// What each row is drawn with.
struct RowLayout {
  const TemplateSection* row;
  const BulletinFacts* facts;
};

// A list's table, first first: an all-time list's entries, each row showing
// its record's own numbers, or a period list's rows, each showing its
// numbers in the period. One of the two is empty.
struct TableRows {
  std::span<const ranking::RankEntry> all_time;
  std::span<const scan::PeriodRow> period;
};

inline std::size_t RowCount(const TableRows& rows) {
  return rows.all_time.size() + rows.period.size();
}

inline std::int32_t RecordAt(const TableRows& rows, std::size_t row) {
  return rows.period.empty() ? rows.all_time[row].RecordNumber
                             : rows.period[row].entry.RecordNumber;
}

// Reads and formats every row, on up to `threads` threads. Throws
// std::bad_alloc (from this thread) when memory runs out.
RowLines ReadBackRows(host::UserFile& users, const RowLayout& layout, const TableRows& rows,
                      int threads);

inline std::string_view RowText(const RowLines& lines, std::size_t row) {
  return std::string_view(lines.texts[lines.part[row]])
      .substr(lines.begin[row], lines.end[row] - lines.begin[row]);
}

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_ROW_READBACK_H_
