#include "bulletin/bulletin_writer.h"

#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_layout.h"
#include "bulletin/mode_change_stop.h"
#include "bulletin/row_readback.h"
#include "platform/file_system.h"
#include "platform/replacement.h"

namespace bulletin {

WrittenBulletin WriteBulletin(platform::FileSystem& fs, const platform::BulletinTarget& target,
                              const BulletinTemplate& layout, const BulletinFacts& facts,
                              host::UserFile& users, TableRows rows, int threads) {
  // A stop the decision found certain (a socket, a full device, another
  // user's file in a sticky directory ...) is met here, at this bulletin's
  // turn, as --check tells it; nothing is made for it.
  if (!target.stop.status.ok()) return {target.stop.status};
  platform::ReplacementFile out;
  platform::Status status = fs.BeginReplacement(target, out);
  if (!status.ok()) return {status};
  if (status = ModeChangeStop(out.mode_change); !status.ok()) return {status};

  // Complete before a byte of it is written: a write in place or to a
  // stream never shows half a bulletin, whatever stops the run meanwhile.
  // The rows' lines are written where they lie, not copied once more.
  // A template without a row for the mode is refused before the run starts;
  // here it would show no rows.
  const TemplateSection* row = SectionFor(layout, SectionKind::kRow, ListModeOf(facts));
  if (row == nullptr) rows = {};
  RowLines lines = ReadBackRows(users, RowLayout{row, &facts}, rows, threads);
  const std::size_t count = RowCount(rows);
  if (lines.first_failed < count) return {lines.status, true};
  std::string header = HeaderLines(layout, facts);
  std::string footer = FooterLines(layout, facts);
  std::vector<std::string_view> pieces;
  pieces.reserve(count + 2);
  pieces.push_back(header);
  for (std::size_t at = 0; at < count; ++at) pieces.push_back(RowText(lines, at));
  pieces.push_back(footer);
  return {fs.CommitReplacement(out, pieces)};
}

}  // namespace bulletin
