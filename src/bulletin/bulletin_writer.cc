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

namespace {

// A bulletin drawn whole in memory, its pieces pointing into it: filled
// where it stays, never moved.
struct Drawn {
  RowLines lines;
  std::string header;
  std::string footer;
  std::vector<std::string_view> pieces;
};

// Complete before a byte of it is written: a write in place or to a
// stream never shows half a bulletin, whatever stops the run meanwhile.
// The rows' lines are written where they lie, not copied once more.
// A template without a row for the mode is refused before the run starts;
// here it would show no rows. False when a row's record could not be read.
bool Draw(const BulletinTemplate& layout, const BulletinFacts& facts, host::UserFile& users,
          TableRows rows, int threads, Drawn& drawn) {
  const TemplateSection* row = SectionFor(layout, SectionKind::kRow, ListModeOf(facts));
  if (row == nullptr) rows = {};
  drawn.lines = ReadBackRows(users, RowLayout{row, &facts}, rows, threads);
  const std::size_t count = RowCount(rows);
  if (drawn.lines.first_failed < count) return false;
  drawn.header = HeaderLines(layout, facts);
  drawn.footer = FooterLines(layout, facts);
  drawn.pieces.reserve(count + 2);
  drawn.pieces.push_back(drawn.header);
  for (std::size_t at = 0; at < count; ++at) drawn.pieces.push_back(RowText(drawn.lines, at));
  drawn.pieces.push_back(drawn.footer);
  return true;
}

// A stop the decision found certain (a socket, a full device, another
// user's file in a sticky directory ...) is met here, at this bulletin's
// turn, as --check tells it; nothing is made for it.
platform::Status Begin(platform::FileSystem& fs, const platform::BulletinTarget& target,
                       platform::ReplacementFile& out) {
  if (!target.stop.status.ok()) return target.stop.status;
  platform::Status status = fs.BeginReplacement(target, out);
  if (!status.ok()) return status;
  return ModeChangeStop(out.mode_change);
}

// Per row besides its line: where the line lies, and its piece.
constexpr std::size_t kRowBookkeepingBytes = 32;

}  // namespace

WrittenBulletin WriteBulletin(platform::FileSystem& fs, const platform::BulletinTarget& target,
                              const BulletinTemplate& layout, const BulletinFacts& facts,
                              host::UserFile& users, TableRows rows, int threads) {
  platform::ReplacementFile out;
  if (platform::Status begun = Begin(fs, target, out); !begun.ok()) return {begun};
  Drawn drawn;
  if (!Draw(layout, facts, users, rows, threads, drawn)) return {drawn.lines.status, true};
  return {fs.CommitReplacement(out, drawn.pieces)};
}

bool WrittenBeside(const platform::BulletinTarget& target) {
  return target.stop.status.ok() && (target.write == platform::BulletinWrite::kCreate ||
                                     target.write == platform::BulletinWrite::kReplace);
}

bool BeginBesideBulletin(platform::FileSystem& fs, const platform::BulletinTarget& target,
                         BesideBulletin& bulletin) {
  bulletin.written = {Begin(fs, target, bulletin.out)};
  return bulletin.written.status.ok();
}

void WriteBesideBulletin(platform::FileSystem& fs, BesideBulletin& bulletin,
                         const BulletinTemplate& layout, const BulletinFacts& facts,
                         host::UserFile& users, TableRows rows, int threads) {
  Drawn drawn;
  if (!Draw(layout, facts, users, rows, threads, drawn)) {
    bulletin.written = {drawn.lines.status, true};
    return;
  }
  bulletin.written = {fs.WriteReplacement(bulletin.out, drawn.pieces)};
}

void PutBesideBulletinInPlace(platform::FileSystem& fs, const platform::BulletinTarget& target,
                              BesideBulletin& bulletin, bool begun_early) {
  if (!bulletin.written.status.ok()) return;
  if (begun_early) {
    bulletin.written = {fs.CheckReplacementDirectory(target)};
    if (!bulletin.written.status.ok()) return;
  }
  bulletin.written = {fs.PutReplacementInPlace(bulletin.out)};
}

std::size_t DrawnBytesAtMost(const BulletinTemplate& layout, const BulletinFacts& facts,
                             TableRows rows) {
  // Every section once, for the header and the footer, and the row's
  // once per row.
  std::size_t text = 0;
  for (const TemplateSection& section : layout.sections) text += MostSectionBytes(section);
  const TemplateSection* row = SectionFor(layout, SectionKind::kRow, ListModeOf(facts));
  std::size_t row_bytes = kRowBookkeepingBytes;
  if (row != nullptr) row_bytes += MostSectionBytes(*row);
  return text + RowCount(rows) * row_bytes;
}

}  // namespace bulletin
