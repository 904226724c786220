/*
 * Decides how many records a read pass takes per block and how many threads it uses. The block
 * size is settled first, since both the number of blocks and the memory per thread follow from it;
 * the thread count is then the smallest of several limits, and at least 1.
 */
#include "driver/scan_plan.h"

#include <algorithm>

#include "driver/run_options.h"
#include "host/user_record.h"
#include "ranking/best_entries.h"
#include "ranking/rank_entry.h"

namespace driver {

namespace {

// A decimal number of at most nine digits, up to `most`; else 0.
std::int64_t PositiveNumber(std::string_view text, std::int64_t most) {
  std::optional<std::uint64_t> value = ParseDigits(text, 10, 999'999'999);
  // 0 stands for text that is no number as well as for a plain 0; PlanScan then takes its default.
  return value ? std::min(static_cast<std::int64_t>(*value), most) : 0;
}

}  // namespace

std::size_t ScanThreadBytes(std::size_t block_records, std::size_t table_size) {
  std::size_t block = block_records * host::kUserRecordSize;
  std::size_t slots =
      kSlotsPerThread * block_records * (2 * sizeof(double) + 2 * sizeof(std::int32_t));
  std::size_t best = ranking::BestRoom(table_size) * sizeof(ranking::RankEntry);
  return block + slots + best;
}

ScanPlan PlanScan(std::string_view threads_text, std::string_view block_text, int processors,
                  std::int64_t file_size, std::size_t table_size) {
  ScanPlan plan;
  std::int64_t block = PositiveNumber(block_text, kMostBlockRecords);
  plan.block_records = block > 0 ? static_cast<std::size_t>(block) : kDefaultBlockRecords;

  std::int64_t records = file_size / static_cast<std::int64_t>(host::kUserRecordSize);
  // Rounded up, so a last partial block counts: 2001 records in blocks of 1000 give 3. Threads
  // beyond the number of blocks would have nothing to read.
  std::int64_t blocks = (records + static_cast<std::int64_t>(plan.block_records) - 1) /
                        static_cast<std::int64_t>(plan.block_records);
  std::int64_t threads = PositiveNumber(threads_text, 1 << 10);
  if (threads == 0) {
    // A file with fewer than kRecordsPerThread records gives 0 here, which the last step raises to
    // 1.
    threads = std::min<std::int64_t>(kDefaultMostThreads, records / kRecordsPerThread);
  }
  // How many threads' buffers fit in kScanMemory; 0 when not even one does, and the pass still
  // gets its one thread.
  std::int64_t fitting =
      static_cast<std::int64_t>(kScanMemory / ScanThreadBytes(plan.block_records, table_size));
  threads =
      std::min({threads, static_cast<std::int64_t>(std::max(processors, 1)), blocks, fitting});
  plan.threads = static_cast<int>(std::max<std::int64_t>(threads, 1));
  return plan;
}

}  // namespace driver
