#include "scan/scan_plan.h"

#include <algorithm>
#include <optional>

#include "host/user_record.h"
#include "platform/decimal.h"
#include "ranking/rank_entry.h"
#include "ranking/top_table.h"

namespace scan {

namespace {

// A positive decimal number, at most `most`, or 0.
std::int64_t PositiveNumber(std::string_view text, std::int64_t most) {
  std::optional<std::int64_t> value = platform::ParseDecimal(text);
  return value ? std::min(*value, most) : 0;
}

// The processors we may run on that other threads leave free: the threads
// ready to run but the caller's, shared out over every online processor,
// taken from ours.
int FreeProcessors(int processors, const platform::ProcessorLoad& load) {
  std::int64_t others = load.runnable - 1;
  std::int64_t busy = (others * processors + load.online / 2) / load.online;
  return static_cast<int>(std::max<std::int64_t>(processors - busy, 0));
}

// The default thread count. A thread that shares its processor with a busy
// one holds up the summing in record order, so while a quarter or more of
// the processors are free, one thread for each of those; with fewer, the
// machine is full, and a thread on every processor gets the fairest share
// of it (measured, see docs/performance.md). Either way, a spare one in
// kProcessorsPerSpare.
std::int64_t DefaultThreads(int processors, const platform::ProcessorLoad& load) {
  const int most = processors - processors / kProcessorsPerSpare;
  if (load.runnable < 1 || load.online < 1) return std::min(most, kUntoldLoadMostThreads);
  int free = FreeProcessors(processors, load);
  return std::min(most, 4 * free >= processors ? free : processors);
}

}  // namespace

std::size_t SlotsPerThread(std::size_t block_records) {
  return std::clamp(kRingRecordsPerThread / std::max<std::size_t>(block_records, 1),
                    kFewestSlotsPerThread, kMostSlotsPerThread);
}

std::size_t ScanThreadBytes(std::size_t block_records, std::span<const TableRequest> tables) {
  // The block's bytes, the excluded records' indexes and one table's keys.
  std::size_t own =
      block_records * (host::kUserRecordSize + sizeof(std::uint32_t) + sizeof(double));
  std::size_t slot = block_records * (2 * sizeof(double) + 2 * sizeof(std::int32_t)) +
                     tables.size() * sizeof(ranking::KeySummary);
  for (const TableRequest& table : tables) {
    own += ranking::TableRoom(table.rows) * sizeof(ranking::RankEntry);
  }
  return own + SlotsPerThread(block_records) * slot;
}

bool PlanAsksLoad(std::string_view threads_text, std::int64_t file_size) {
  std::int64_t records = file_size / static_cast<std::int64_t>(host::kUserRecordSize);
  return PositiveNumber(threads_text, 1 << 10) == 0 && records / kRecordsPerThread > 1;
}

ScanPlan PlanScan(std::string_view threads_text, std::string_view block_text, int processors,
                  std::int64_t file_size, std::span<const TableRequest> tables,
                  const platform::ProcessorLoad& load) {
  ScanPlan plan;
  std::int64_t block = PositiveNumber(block_text, kMostBlockRecords);
  plan.block_records = block > 0 ? static_cast<std::size_t>(block) : kDefaultBlockRecords;

  std::int64_t records = file_size / static_cast<std::int64_t>(host::kUserRecordSize);
  std::int64_t blocks = (records + static_cast<std::int64_t>(plan.block_records) - 1) /
                        static_cast<std::int64_t>(plan.block_records);
  const std::int64_t cores = std::max(processors, 1);
  std::int64_t threads = PositiveNumber(threads_text, 1 << 10);
  const bool pinned = threads > 0;
  // What the machine has for the run; the scan may take fewer.
  const std::int64_t machine_threads =
      std::min(pinned ? threads : DefaultThreads(static_cast<int>(cores), load), cores);
  if (!pinned) threads = std::min<std::int64_t>(machine_threads, records / kRecordsPerThread);
  std::int64_t fitting =
      static_cast<std::int64_t>(kScanMemory / ScanThreadBytes(plan.block_records, tables));
  threads = std::min({threads, cores, blocks, fitting});
  plan.threads = static_cast<int>(std::max<std::int64_t>(threads, 1));
  plan.row_threads = static_cast<int>(std::max<std::int64_t>(plan.threads, machine_threads));
  if (block == 0) {
    std::int64_t larger =
        std::clamp<std::int64_t>(records / (plan.threads * kDefaultBlocksPerThread),
                                 static_cast<std::int64_t>(kDefaultBlockRecords),
                                 static_cast<std::int64_t>(kLargestDefaultBlockRecords));
    std::size_t larger_block = static_cast<std::size_t>(larger);
    if (static_cast<std::size_t>(plan.threads) * ScanThreadBytes(larger_block, tables) <=
        kLargeBlocksMemory) {
      plan.block_records = larger_block;
    }
  }
  return plan;
}

}  // namespace scan
