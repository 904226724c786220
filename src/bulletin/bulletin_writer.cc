#include "bulletin/bulletin_writer.h"

#include <string>

#include "bulletin/bulletin_layout.h"
#include "platform/error_numbers.h"
#include "platform/paths.h"
#include "platform/replacement_file.h"
#include "platform/run_stop.h"

namespace bulletin {

using platform::Operation;
using platform::Subsystem;

namespace {

constexpr std::size_t kFlushThreshold = 64 * 1024;

struct BulletinOutput {
  platform::ReplacementFile file;
  std::string pending;
};

void Flush(BulletinOutput& out) {
  platform::CheckIo(platform::WriteFully(out.file.file, out.pending.data(), out.pending.size()),
                    Subsystem::kBulletin, Operation::kWrite);
  out.pending.clear();
}

void Write(BulletinOutput& out, const std::string& text) {
  out.pending += text;
  if (out.pending.size() >= kFlushThreshold) Flush(out);
}

}  // namespace

void WriteBulletin(const driver::RunOptions& options, const driver::RunTotals& totals,
                   host::UserFile& users, ranking::RankedList& list) {
  BulletinOutput out;
  Operation failed;
  if (int error = platform::BeginReplacement(platform::ResolveCase(options.OutputName), out.file,
                                             &failed)) {
    platform::Stop(platform::ErrorNumber(error, failed), Subsystem::kBulletin, failed);
  }
  out.pending.reserve(kFlushThreshold + 1024);

  Write(out, HeaderLines(options.Mode, options.TableSize));
  std::uint16_t rows = 0;
  host::UserRecord record;
  ranking::RankEntry entry;
  while (rows < options.TableSize && ranking::ListPopFront(list, entry)) {
    ++rows;
    host::SeekUserRecord(users, entry.RecordNumber);
    Write(out, RowLine(options.Mode, rows, host::ReadUserRecord(users, record)));
  }
  Write(out, FooterLines(totals));
  ranking::ListClear(list);
  Flush(out);

  if (int error = platform::CommitReplacement(out.file, &failed)) {
    platform::Stop(platform::ErrorNumber(error, failed), Subsystem::kBulletin, failed);
  }
}

}  // namespace bulletin
