#include "bulletin/bulletin_writer.h"

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_layout.h"
#include "bulletin/row_readback.h"
#include "platform/replacement.h"

namespace bulletin {

BulletinResult WriteBulletin(const platform::BulletinTarget& target,
                             const host::RunOptions& options, const host::RunTotals& totals,
                             host::UserFile& users, std::span<const ranking::RankEntry> rows,
                             int threads) {
  platform::ReplacementFile out;
  platform::Status status = platform::BeginReplacement(target, out);
  if (!status.ok()) return {status};

  // Complete before a byte of it is written: a write in place or to a
  // stream never shows half a bulletin, whatever stops the run meanwhile.
  // The rows' lines are written where they lie, not copied once more.
  RowLines lines = ReadBackRows(users, options.Mode, rows, threads);
  if (lines.first_failed < rows.size()) return {lines.status, true};
  std::string header = HeaderLines(options.Mode, options.TableSize);
  std::string footer = FooterLines(totals);
  std::vector<std::string_view> pieces;
  pieces.reserve(rows.size() + 2);
  pieces.push_back(header);
  for (std::size_t row = 0; row < rows.size(); ++row) pieces.push_back(RowText(lines, row));
  pieces.push_back(footer);
  return {platform::CommitReplacement(out, pieces)};
}

}  // namespace bulletin
