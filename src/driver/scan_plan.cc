#include "driver/scan_plan.h"

#include <algorithm>

#include "host/user_record.h"

namespace driver {

namespace {

// A positive decimal number up to `most`, or 0.
std::int64_t PositiveNumber(std::string_view text, std::int64_t most) {
  if (text.empty() || text.size() > 9) return 0;
  std::int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return std::min(value, most);
}

}  // namespace

ScanPlan PlanScan(std::string_view threads_text, std::string_view block_text, int processors,
                  std::int64_t file_size) {
  ScanPlan plan;
  std::int64_t block = PositiveNumber(block_text, 1 << 20);
  plan.block_records = block > 0 ? static_cast<std::size_t>(block) : kDefaultBlockRecords;

  std::int64_t records = file_size / static_cast<std::int64_t>(host::kUserRecordSize);
  std::int64_t blocks = (records + static_cast<std::int64_t>(plan.block_records) - 1) /
                        static_cast<std::int64_t>(plan.block_records);
  std::int64_t threads = PositiveNumber(threads_text, 1 << 10);
  if (threads == 0) {
    threads = std::min<std::int64_t>(kDefaultMostThreads, records / kRecordsPerThread);
  }
  threads = std::min({threads, static_cast<std::int64_t>(std::max(processors, 1)), blocks});
  plan.threads = static_cast<int>(std::max<std::int64_t>(threads, 1));
  return plan;
}

}  // namespace driver
