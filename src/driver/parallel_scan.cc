#include "driver/parallel_scan.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "driver/run_stop.h"
#include "driver/run_totals.h"
#include "host/user_blocks.h"
#include "ranking/best_entries.h"
#include "ranking/key_watch.h"

namespace driver {

namespace {

// One block's numbers on their way to the summing step. `turn` is 2b while
// the slot waits for block b's numbers and 2b + 1 once they are in.
struct BlockSlot {
  std::atomic<std::int64_t> turn{0};
  std::vector<double> upload_bytes;
  std::vector<double> download_bytes;
  std::vector<std::int32_t> messages;
  std::vector<std::int32_t> calls;
  host::RecordBlock read;
  ranking::KeySummary keys;

  host::BlockNumbers Numbers() {
    return {upload_bytes.data(), download_bytes.data(), messages.data(), calls.data()};
  }
};

// What each scanning thread has to itself.
struct ScanThread {
  std::vector<unsigned char> bytes;
  std::vector<std::uint32_t> excluded_at;
  std::vector<double> counts;  // the keys when calls or messages rank
  ranking::BestEntries best;
};

struct ScanShared {
  const host::RunOptions* options = nullptr;
  const host::ExcludedUsers* excluded = nullptr;
  platform::File* file = nullptr;
  std::int64_t records = 0;  // in the blocks
  std::int64_t block_records = 0;
  std::int64_t blocks = 0;
  std::unique_ptr<BlockSlot[]> slots;
  std::int64_t slot_count = 0;
  std::atomic<std::int64_t> next_block{0};
  std::atomic<bool> abort{false};
  // The summing step sleeps until the block it waits for is in; only the
  // thread that brings that block wakes it.
  std::mutex mutex;
  std::condition_variable block_in;
  std::atomic<std::int64_t> awaited_block{-1};
};

BlockSlot& SlotOf(ScanShared& shared, std::int64_t block) {
  return shared.slots[static_cast<std::size_t>(block % shared.slot_count)];
}

bool BlockIn(ScanShared& shared, std::int64_t block) {
  return SlotOf(shared, block).turn.load() == 2 * block + 1;
}

// The summing step's wait for `block`. It waits for a later block, a few
// ahead, so that it wakes once for several blocks, not once for each.
void WaitForBlock(ScanShared& shared, std::int64_t block, std::int64_t lead) {
  if (BlockIn(shared, block)) return;
  std::int64_t awaited = std::min(block + lead, shared.blocks - 1);
  std::unique_lock<std::mutex> lock(shared.mutex);
  while (!BlockIn(shared, block)) {
    if (BlockIn(shared, awaited)) awaited = block;
    shared.awaited_block.store(awaited);
    if (BlockIn(shared, awaited)) continue;
    shared.block_in.wait(lock);
  }
  shared.awaited_block.store(-1);
}

// A scanning thread's part of it: called once `block` is in its slot.
void AnnounceBlock(ScanShared& shared, std::int64_t block) {
  if (shared.awaited_block.load() == block) {
    // Taking the lock makes sure the summing step is asleep or will see
    // the block itself.
    { std::lock_guard<std::mutex> lock(shared.mutex); }
    shared.block_in.notify_one();
  }
}

// Waits until `turn` is `want`; false when the scan is given up meanwhile.
bool WaitForTurn(const ScanShared& shared, std::atomic<std::int64_t>& turn, std::int64_t want) {
  for (std::int64_t now = turn.load(std::memory_order_acquire); now != want;
       now = turn.load(std::memory_order_acquire)) {
    if (shared.abort.load(std::memory_order_acquire)) return false;
    turn.wait(now, std::memory_order_acquire);
  }
  return true;
}

// A scanning thread. It reports everything through the slots, and it
// allocates nothing (its memory is made before it starts), so nothing
// thrown can leave it.
void ScanBlocks(ScanShared& shared, ScanThread& self) {
  const host::RankMode mode = shared.options->Mode;
  const bool none_excluded = host::NoUsersExcluded(*shared.excluded);
  for (;;) {
    std::int64_t block = shared.next_block.fetch_add(1, std::memory_order_relaxed);
    if (block >= shared.blocks || shared.abort.load(std::memory_order_relaxed)) return;
    std::int64_t first = block * shared.block_records;
    std::size_t count =
        static_cast<std::size_t>(std::min(shared.block_records, shared.records - first));
    host::RecordBlock read = host::ReadRecordBlock(*shared.file, first, count, self.bytes.data());

    BlockSlot& slot = shared.slots[static_cast<std::size_t>(block % shared.slot_count)];
    if (!WaitForTurn(shared, slot.turn, 2 * block)) return;
    slot.read = read;
    host::DecodeBlockNumbers(self.bytes.data(), read.records, slot.Numbers());
    std::size_t skips = none_excluded
                            ? 0
                            : host::FindExcludedUsers(*shared.excluded, self.bytes.data(),
                                                      read.records, self.excluded_at.data());
    slot.keys = ranking::KeySummary{};
    const double* keys = slot.download_bytes.data();
    if (mode == host::RankMode::kUploads) keys = slot.upload_bytes.data();
    if (mode == host::RankMode::kCalls || mode == host::RankMode::kMessages) {
      const std::vector<std::int32_t>& counts =
          mode == host::RankMode::kCalls ? slot.calls : slot.messages;
      std::copy(counts.begin(), counts.begin() + static_cast<std::ptrdiff_t>(read.records),
                self.counts.begin());
      keys = self.counts.data();
    }
    ranking::OfferBlockKeys(self.best, slot.keys, static_cast<std::int32_t>(first), keys,
                            read.records, self.excluded_at.data(), skips);
    slot.turn.store(2 * block + 1);
    AnnounceBlock(shared, block);
  }
}

// The threads of one scan, stopped and joined however the scan ends, so
// that a stop is thrown only with every thread gone.
struct ScanThreads {
  ScanShared* shared = nullptr;
  std::vector<std::thread> threads;

  ~ScanThreads() { Join(); }
  void Join() {
    if (threads.empty()) return;
    shared->abort.store(true, std::memory_order_release);
    for (std::int64_t i = 0; i < shared->slot_count; ++i) {
      shared->slots[static_cast<std::size_t>(i)].turn.store(-1, std::memory_order_release);
      shared->slots[static_cast<std::size_t>(i)].turn.notify_all();
    }
    { std::lock_guard<std::mutex> lock(shared->mutex); }
    shared->block_in.notify_all();
    for (std::thread& thread : threads) thread.join();
    threads.clear();
  }
};

// Takes the blocks in order; the first stop that a record calls for.
std::optional<RunStop> SumInOrder(ScanShared& shared, std::int64_t lead, ranking::KeyWatch& watch,
                                  host::RunTotals& totals) {
  for (std::int64_t block = 0; block < shared.blocks; ++block) {
    BlockSlot& slot = SlotOf(shared, block);
    WaitForBlock(shared, block, lead);
    std::int32_t first = static_cast<std::int32_t>(block * shared.block_records);
    // A NaN comparison stops after its record's totals.
    std::int32_t nan_stop = ranking::WatchBlock(watch, slot.keys);
    std::size_t count = nan_stop == ranking::kNoRecord
                            ? slot.read.records
                            : static_cast<std::size_t>(nan_stop - first) + 1;
    int stop = 0;
    if (AddBlockToTotals(totals, slot.Numbers(), count, &stop) < count) {
      return RunStop{stop, Subsystem::kDriver, Operation::kAdd};
    }
    if (nan_stop != ranking::kNoRecord) {
      return RunStop{kFloatInvalid, Subsystem::kRanking, Operation::kCompare};
    }
    if (!slot.read.status.ok()) {
      return RunStop{slot.read.status.error_number, Subsystem::kUserFile,
                     static_cast<Operation>(slot.read.status.operation)};
    }
    slot.turn.store(2 * (block + shared.slot_count), std::memory_order_release);
    slot.turn.notify_all();
  }
  return std::nullopt;
}

}  // namespace

bool ParallelReadPass(const host::RunOptions& options, const host::ExcludedUsers& excluded,
                      host::UserFile& users, std::int64_t file_size, const ScanPlan& plan,
                      host::RunTotals& totals, std::vector<ranking::RankEntry>& rows) {
  ScanShared shared;
  shared.options = &options;
  shared.excluded = &excluded;
  shared.file = &users.file;
  shared.records =
      std::min<std::int64_t>(file_size / static_cast<std::int64_t>(host::kUserRecordSize),
                             std::numeric_limits<std::int32_t>::max());
  shared.block_records = static_cast<std::int64_t>(plan.block_records);
  shared.blocks = (shared.records + shared.block_records - 1) / shared.block_records;
  if (plan.threads < 2 || shared.blocks < 1) return false;

  std::vector<ScanThread> scanners;
  try {
    shared.slot_count = static_cast<std::int64_t>(kSlotsPerThread) * plan.threads;
    shared.slots = std::make_unique<BlockSlot[]>(static_cast<std::size_t>(shared.slot_count));
    for (std::int64_t i = 0; i < shared.slot_count; ++i) {
      BlockSlot& slot = shared.slots[static_cast<std::size_t>(i)];
      slot.turn.store(2 * i, std::memory_order_relaxed);
      slot.upload_bytes.resize(plan.block_records);
      slot.download_bytes.resize(plan.block_records);
      slot.messages.resize(plan.block_records);
      slot.calls.resize(plan.block_records);
    }
    scanners.resize(static_cast<std::size_t>(plan.threads));
    for (ScanThread& scanner : scanners) {
      scanner.bytes.resize(plan.block_records * host::kUserRecordSize);
      if (!host::NoUsersExcluded(excluded)) scanner.excluded_at.resize(plan.block_records);
      if (options.Mode == host::RankMode::kCalls || options.Mode == host::RankMode::kMessages) {
        scanner.counts.resize(plan.block_records);
      }
      ranking::BestInit(scanner.best, options.TableSize);
    }
  } catch (const std::bad_alloc&) {
    return false;
  }

  ranking::KeyWatch watch;
  std::optional<RunStop> stop;
  {
    ScanThreads threads;
    threads.shared = &shared;
    try {
      threads.threads.reserve(scanners.size());
      for (ScanThread& scanner : scanners) {
        threads.threads.emplace_back(ScanBlocks, std::ref(shared), std::ref(scanner));
      }
    } catch (const std::system_error&) {
      // Fewer threads take every block all the same.
    } catch (const std::bad_alloc&) {
    }
    if (threads.threads.empty()) return false;
    stop = SumInOrder(shared, static_cast<std::int64_t>(threads.threads.size()) - 1, watch, totals);
    threads.Join();
  }
  if (stop) Stop(stop->number, stop->subsystem, stop->operation);

  // The rest of the file, read as the single-thread pass reads it. Its
  // records come after every block's, so the first thread's entries take
  // them.
  ranking::BestEntries& best = scanners.front().best;
  host::ResumeUserFileAt(users, static_cast<std::int32_t>(shared.records), file_size);
  host::UserRecord scratch;
  platform::Status status;
  for (;;) {
    std::int32_t record_number = host::UserFilePosition(users);
    std::optional<host::UserRecordBytes> record = host::ReadNextUserRecord(users, scratch, &status);
    if (!record) break;
    AddToTotals(totals, *record);
    if (!host::NoUsersExcluded(excluded) && host::IsExcludedUser(excluded, *record)) continue;
    ranking::KeySummary keys;
    ranking::OfferKey(best, keys, record_number,
                      options.Mode == host::RankMode::kUploads ? host::RecordUploadBytes(*record)
                      : options.Mode == host::RankMode::kCalls ? host::RecordCalls(*record)
                      : options.Mode == host::RankMode::kMessages
                          ? host::RecordMessages(*record)
                          : host::RecordDownloadBytes(*record));
    if (ranking::WatchBlock(watch, keys) != ranking::kNoRecord) {
      Stop(kFloatInvalid, Subsystem::kRanking, Operation::kCompare);
    }
  }
  StopOnFailure(status, Subsystem::kUserFile);

  if (ranking::OnlyKeyIsNan(watch)) {
    rows.clear();
    if (options.TableSize > 0) {
      rows.push_back({watch.first, std::numeric_limits<double>::quiet_NaN()});
    }
    return true;
  }
  // Each thread's memory goes as soon as it is merged: the rows' read-back
  // comes next.
  shared.slots.reset();
  for (std::size_t i = 1; i < scanners.size(); ++i) {
    ranking::BestMerge(best, scanners[i].best);
    scanners[i] = ScanThread{};
  }
  rows = ranking::BestRows(best);
  return true;
}

}  // namespace driver
