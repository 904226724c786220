#ifndef MOLTNRAY_BULLETIN_ROW_READBACK_H_
#define MOLTNRAY_BULLETIN_ROW_READBACK_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/run_state.h"
#include "host/user_file.h"
#include "platform/status.h"
#include "ranking/rank_entry.h"

namespace bulletin {

// The table's rows, each read back from users.dat by its record number and
// formatted. The reads go in record-number order, neighbours in one read;
// the lines are kept for writing in table order.
struct RowLines {
  std::string text;                  // the lines, in the order they were read
  std::vector<std::uint32_t> begin;  // per row, where its line starts in `text`
  std::vector<std::uint32_t> end;
  // The first row, in table order, whose record could not be read, and why;
  // rows.size() when every one was read.
  std::size_t first_failed = 0;
  platform::Status status;
};

RowLines ReadBackRows(host::UserFile& users, host::RankMode mode,
                      std::span<const ranking::RankEntry> rows);

inline std::string_view RowText(const RowLines& lines, std::size_t row) {
  return std::string_view(lines.text).substr(lines.begin[row], lines.end[row] - lines.begin[row]);
}

}  // namespace bulletin

#endif  // MOLTNRAY_BULLETIN_ROW_READBACK_H_
