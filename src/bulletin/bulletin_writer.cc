#include "bulletin/bulletin_writer.h"

#include <string>
#include <string_view>

#include "bulletin/bulletin_layout.h"
#include "bulletin/row_readback.h"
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

platform::Status Write(BulletinOutput& out, std::string_view text) {
  out.pending += text;
  if (out.pending.size() >= kFlushThreshold) return Flush(out);
  return platform::Status{};
}

}  // namespace

BulletinResult WriteBulletin(const host::RunOptions& options, const host::RunTotals& totals,
                             host::UserFile& users, std::span<const ranking::RankEntry> rows,
                             int threads) {
  BulletinOutput out;
  platform::Status status =
      platform::BeginReplacement(platform::ResolveCase(options.OutputName), out.file);
  if (!status.ok()) return {status};
  out.pending.reserve(kFlushThreshold + 1024);

  status = Write(out, HeaderLines(options.Mode, options.TableSize));
  if (!status.ok()) return {status};
  RowLines lines = ReadBackRows(users, options.Mode, rows, threads);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    if (row == lines.first_failed) return {lines.status, true};
    status = Write(out, RowText(lines, row));
    if (!status.ok()) return {status};
  }
  status = Write(out, FooterLines(totals));
  if (!status.ok()) return {status};
  status = Flush(out);
  if (!status.ok()) return {status};
  return {platform::CommitReplacement(out.file)};
}

}  // namespace bulletin
