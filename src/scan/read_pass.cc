#include "scan/read_pass.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "host/user_blocks.h"
#include "host/user_name_hash.h"
#include "host/user_record.h"
#include "platform/process.h"
#include "ranking/top_table.h"
#include "scan/block_totals.h"
#include "scan/hand_over.h"
#include "scan/stop_numbers.h"

namespace scan {

namespace {

// One block's numbers on their way to the summing step, in the slot of the
// ring (scan/hand_over.h) that the block's turn is told in. A slot has
// cache lines of its own: the threads that fill neighbouring slots do not
// share them.
struct alignas(64) BlockSlot {
  // Where the scanning threads sleep until the slot is free (with the
  // scan's slot_mutex).
  std::condition_variable free;
  std::int64_t first = 0;  // its first record
  std::vector<double> upload_bytes;
  std::vector<double> download_bytes;
  std::vector<std::int32_t> messages;
  std::vector<std::int32_t> calls;
  host::RecordBlock read;
  std::vector<ranking::KeySummary> keys;  // per table
  // When the matches are counted: each excluded record of the block (its
  // index in the block) and the name it matched.
  std::vector<std::uint32_t> excluded_at;
  std::vector<int> excluded_name;
  std::size_t excluded_records = 0;
  // When the users are captured and the block lies past the records counted
  // at the start: each record's name hash and whether it is excluded, for
  // the summing step to add. The others' go in place at once.
  std::vector<std::uint64_t> name_hash;
  std::vector<std::uint8_t> excluded;
  bool captured_in_place = false;

  host::BlockNumbers Numbers() {
    return {upload_bytes.data(), download_bytes.data(), messages.data(), calls.data()};
  }
};

// What each scanning thread has to itself.
struct Scanner {
  // Not cleared when made: a small file's run touches only the pages it
  // reads into.
  std::unique_ptr<unsigned char[]> bytes;
  std::vector<std::uint32_t> excluded_at;
  std::vector<double> counts;  // a table's keys when they are calls or messages
  std::vector<ranking::TopTable> tables;
};

struct Scan {
  const host::ExcludedUsers* excluded = nullptr;
  bool count_matches = false;
  bool capture = false;
  // Sized for the records counted at the start: a block of those is put
  // in place by the thread that reads it.
  CapturedUsers* captured = nullptr;
  host::UserFile* file = nullptr;
  std::span<const TableRequest> tables;
  std::int64_t block_records = 0;
  // The records counted at the start: the blocks the threads read (the
  // ring's), and the entries each table is made for.
  std::int64_t threaded_records = 0;
  BlockRing ring;
  std::unique_ptr<BlockSlot[]> slots;
  std::int64_t slot_count = 0;
  std::vector<Scanner> scanners;
  std::atomic<bool> abort{false};
  // The summing step sleeps until the block it waits for is in; only the
  // thread that brings that block wakes it.
  std::mutex mutex;
  std::condition_variable block_in;
  // A scanning thread whose slot is not yet free sleeps on the slot once it
  // has spun a moment; the summing step wakes a slot's sleepers only when
  // there are any.
  std::mutex slot_mutex;
};

// Every buffer of the scan for `threads` threads (0: the caller's thread
// alone, with one slot), made before any thread starts; false when memory
// is short. A table has room for the records counted at the start, or for
// its own room if that is less: no thread's table ever grows, and a small
// board's tables are small however many rows they may hold.
bool MakeScanMemory(Scan& scan, int threads) {
  const std::size_t block = static_cast<std::size_t>(scan.block_records);
  try {
    scan.slot_count = threads == 0 ? 1 : static_cast<std::int64_t>(SlotsPerThread(block)) * threads;
    scan.slots = std::make_unique<BlockSlot[]>(static_cast<std::size_t>(scan.slot_count));
    if (threads > 0) MakeRing(scan.ring, scan.slot_count);
    for (std::int64_t i = 0; i < scan.slot_count; ++i) {
      BlockSlot& slot = scan.slots[static_cast<std::size_t>(i)];
      slot.upload_bytes.resize(block);
      slot.download_bytes.resize(block);
      slot.messages.resize(block);
      slot.calls.resize(block);
      slot.keys.resize(scan.tables.size());
      if (scan.count_matches && !host::NoUsersExcluded(*scan.excluded)) {
        slot.excluded_at.resize(block);
        slot.excluded_name.resize(block);
      }
      if (scan.capture) {
        slot.name_hash.resize(block);
        slot.excluded.resize(block);
      }
    }
    scan.scanners.resize(static_cast<std::size_t>(std::max(threads, 1)));
    for (Scanner& scanner : scan.scanners) {
      scanner.bytes.reset(new unsigned char[block * host::kUserRecordSize]);
      if (!host::NoUsersExcluded(*scan.excluded)) scanner.excluded_at.resize(block);
      scanner.counts.resize(block);
      scanner.tables.resize(scan.tables.size());
      for (std::size_t t = 0; t < scan.tables.size(); ++t) {
        ranking::TableInit(scanner.tables[t], scan.tables[t].rows,
                           static_cast<std::size_t>(scan.threaded_records));
      }
    }
  } catch (const std::bad_alloc&) {
    scan.slots.reset();
    scan.scanners.clear();
    return false;
  }
  return true;
}

// The table's key of each record of the slot.
const double* KeysOf(host::RankMode mode, BlockSlot& slot, Scanner& self) {
  const std::size_t count = slot.read.records;
  switch (host::KeyOf(mode)) {
    case host::UserNumber::kUploadBytes:
      return slot.upload_bytes.data();
    case host::UserNumber::kDownloadBytes:
      return slot.download_bytes.data();
    case host::UserNumber::kCalls:
      std::copy(slot.calls.begin(), slot.calls.begin() + static_cast<std::ptrdiff_t>(count),
                self.counts.begin());
      return self.counts.data();
    case host::UserNumber::kMessages:
      break;
  }
  std::copy(slot.messages.begin(), slot.messages.begin() + static_cast<std::ptrdiff_t>(count),
            self.counts.begin());
  return self.counts.data();
}

// The users of the read block (in `self.bytes`, their numbers decoded into
// the slot): in place when the capture has room for them, else into the
// slot, for the summing step.
void CaptureRecords(Scan& scan, Scanner& self, BlockSlot& slot, std::int64_t first,
                    std::size_t skips) {
  const std::size_t count = slot.read.records;
  CapturedUsers& captured = *scan.captured;
  const auto at = static_cast<std::size_t>(first);
  slot.captured_in_place = at + count <= captured.name_hash.size();
  std::uint64_t* hashes =
      slot.captured_in_place ? captured.name_hash.data() + at : slot.name_hash.data();
  std::uint8_t* excluded =
      slot.captured_in_place ? captured.excluded.data() + at : slot.excluded.data();
  const unsigned char* bytes = self.bytes.get();
  for (std::size_t i = 0; i < count; ++i) {
    hashes[i] = host::UserNameHash(
        host::UserRecordBytes(bytes + i * host::kUserRecordSize, host::kUserRecordSize));
    excluded[i] = 0;
  }
  for (std::size_t i = 0; i < skips; ++i) excluded[self.excluded_at[i]] = 1;
  if (!slot.captured_in_place) return;
  const auto end = static_cast<std::ptrdiff_t>(count);
  std::copy(slot.upload_bytes.begin(), slot.upload_bytes.begin() + end,
            captured.upload_bytes.begin() + static_cast<std::ptrdiff_t>(at));
  std::copy(slot.download_bytes.begin(), slot.download_bytes.begin() + end,
            captured.download_bytes.begin() + static_cast<std::ptrdiff_t>(at));
  std::copy(slot.calls.begin(), slot.calls.begin() + end,
            captured.calls.begin() + static_cast<std::ptrdiff_t>(at));
  std::copy(slot.messages.begin(), slot.messages.begin() + end,
            captured.messages.begin() + static_cast<std::ptrdiff_t>(at));
}

// The read block (in `self.bytes`) into its slot: its numbers, and its keys
// into the thread's tables, but for the excluded users'.
void TakeBlock(Scan& scan, Scanner& self, BlockSlot& slot, std::int64_t first,
               const host::RecordBlock& read) {
  unsigned char* bytes = self.bytes.get();
  slot.first = first;
  slot.read = read;
  host::DecodeBlockNumbers(bytes, read.records, slot.Numbers());
  std::size_t skips =
      host::NoUsersExcluded(*scan.excluded)
          ? 0
          : host::FindExcludedUsers(*scan.excluded, bytes, read.records, self.excluded_at.data());
  slot.excluded_records = 0;
  if (!slot.excluded_name.empty()) {
    for (std::size_t i = 0; i < skips; ++i) {
      const std::uint32_t at = self.excluded_at[i];
      slot.excluded_at[i] = at;
      slot.excluded_name[i] = host::MatchExcludedUser(
          *scan.excluded,
          host::UserRecordBytes(bytes + at * host::kUserRecordSize, host::kUserRecordSize));
    }
    slot.excluded_records = skips;
  }
  if (scan.capture) CaptureRecords(scan, self, slot, first, skips);
  for (std::size_t t = 0; t < scan.tables.size(); ++t) {
    slot.keys[t] = ranking::KeySummary{};
    ranking::TableInsertBlock(self.tables[t], slot.keys[t], static_cast<std::int32_t>(first),
                              KeysOf(scan.tables[t].mode, slot, self), read.records,
                              self.excluded_at.data(), skips);
  }
}

host::RecordBlock ReadBlock(Scan& scan, Scanner& self, std::int64_t first, std::int64_t count) {
  return host::ReadRecordBlock(*scan.file, first, static_cast<std::size_t>(count),
                               self.bytes.get());
}

BlockSlot& SlotOf(Scan& scan, std::int64_t block) {
  return scan.slots[static_cast<std::size_t>(RingSlot(scan.ring, block))];
}

// A moment's busy wait, for a block a scanning thread is about to bring:
// cheaper than sleeping and being woken when it comes soon.
inline void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

// About the time a thread takes to read a few hundred records' worth of
// bytes: a block that is that close is waited for awake.
inline constexpr int kSpinsBeforeSleep = 2048;

// The summing step's wait for `block`. It spins a moment first; asleep, it
// waits for a later block, a few ahead, so that it wakes once for several
// blocks, not once for each.
void WaitForBlock(Scan& scan, std::int64_t block) {
  for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
    if (RingBlockIn(scan.ring, block)) return;
    PauseBriefly();
  }
  std::unique_lock<std::mutex> lock(scan.mutex);
  for (std::int64_t awaited = RingFirstAwaited(scan.ring, block);
       (awaited = RingAwait(scan.ring, block, awaited)) >= 0;) {
    scan.block_in.wait(lock);
  }
}

// A scanning thread's wake-up of the summing step, asleep until the block
// it brought is in.
void WakeSummer(Scan& scan) {
  // Taking the lock makes sure the summing step is asleep or will see the
  // block itself.
  { std::lock_guard<std::mutex> lock(scan.mutex); }
  scan.block_in.notify_one();
}

// Waits until the slot of `block` is free; false when the scan is given up
// meanwhile. It spins a moment first: a thread that sleeps here costs the
// summing step a wake-up, which it would pay for block after block.
bool WaitForSlot(Scan& scan, std::int64_t block) {
  for (int spin = 0; spin < kSpinsBeforeSleep; ++spin) {
    if (RingSlotFree(scan.ring, block)) return true;
    PauseBriefly();
  }
  std::unique_lock<std::mutex> lock(scan.slot_mutex);
  RingSleepOnSlot(scan.ring, block);
  bool given_up = false;
  while (!RingSlotFree(scan.ring, block) && !(given_up = scan.abort.load())) {
    SlotOf(scan, block).free.wait(lock);
  }
  RingLeaveSlot(scan.ring, block);
  return !given_up;
}

// The summing step's wake-up of the threads asleep on the slot it freed.
void WakeSlot(Scan& scan, std::int64_t block) {
  { std::lock_guard<std::mutex> lock(scan.slot_mutex); }
  SlotOf(scan, block).free.notify_all();
}

// One step of bringing a block into the ring, by a scanning thread or by
// the summing step for a block of its own (`read` holds the read block
// meanwhile); false when the thread is done or the scan is given up.
bool ScanStep(Scan& scan, Scanner& self, const RingAction& action, host::RecordBlock& read) {
  const std::int64_t first = action.block * scan.block_records;
  switch (action.step) {
    case RingStep::kRead:
      if (scan.abort.load(std::memory_order_relaxed)) return false;
      read =
          ReadBlock(scan, self, first, std::min(scan.block_records, scan.threaded_records - first));
      return true;
    case RingStep::kAwaitSlot:
      return WaitForSlot(scan, action.block);
    case RingStep::kFill:
      TakeBlock(scan, self, SlotOf(scan, action.block), first, read);
      return true;
    case RingStep::kWakeSummer:
      WakeSummer(scan);
      return true;
    default:
      return false;
  }
}

// A scanning thread. It reports everything through the slots and
// allocates nothing, so nothing thrown can leave it; the signals that end
// the process are the caller's to take.
void ScanBlocks(Scan& scan, Scanner& self) {
  platform::BlockEndingSignalsInThisThread();
  RingActor scanning;
  host::RecordBlock read;
  while (ScanStep(scan, self, RingNext(scan.ring, scanning), read)) {
  }
}

// The threads of one scan, stopped and joined however the scan ends.
struct ScanThreads {
  Scan* scan = nullptr;
  std::vector<std::thread> threads;

  ~ScanThreads() { Join(); }
  void Join() {
    if (threads.empty()) return;
    scan->abort.store(true, std::memory_order_release);
    { std::lock_guard<std::mutex> lock(scan->slot_mutex); }
    for (std::int64_t i = 0; i < scan->slot_count; ++i) {
      scan->slots[static_cast<std::size_t>(i)].free.notify_all();
    }
    { std::lock_guard<std::mutex> lock(scan->mutex); }
    scan->block_in.notify_all();
    for (std::thread& thread : threads) thread.join();
    threads.clear();
  }
};

// Counts, for each excluded name, the records of the slot's first `summed`
// that it matched.
void CountMatches(const BlockSlot& slot, std::size_t summed, std::vector<std::int64_t>& matches) {
  for (std::size_t i = 0; i < slot.excluded_records && slot.excluded_at[i] < summed; ++i) {
    int name = slot.excluded_name[i];
    if (name >= 0) ++matches[static_cast<std::size_t>(name)];
  }
}

// Room for `records` users in the capture, or exactly that many.
void SizeCapture(CapturedUsers& captured, std::size_t records) {
  captured.name_hash.resize(records);
  captured.upload_bytes.resize(records);
  captured.download_bytes.resize(records);
  captured.calls.resize(records);
  captured.messages.resize(records);
  captured.excluded.resize(records);
}

template <typename T>
void PutAt(std::vector<T>& to, const std::vector<T>& from, std::size_t at, std::size_t count) {
  if (to.size() < at + count) to.resize(at + count);
  std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(count),
            to.begin() + static_cast<std::ptrdiff_t>(at));
}

// The slot's users in their place, unless they are there already: records
// added since the start.
void CaptureBlock(const BlockSlot& slot, CapturedUsers& captured) {
  if (slot.captured_in_place) return;
  const std::size_t count = slot.read.records;
  const auto at = static_cast<std::size_t>(slot.first);
  PutAt(captured.name_hash, slot.name_hash, at, count);
  PutAt(captured.upload_bytes, slot.upload_bytes, at, count);
  PutAt(captured.download_bytes, slot.download_bytes, at, count);
  PutAt(captured.calls, slot.calls, at, count);
  PutAt(captured.messages, slot.messages, at, count);
  PutAt(captured.excluded, slot.excluded, at, count);
}

// Sums the slot's records in order and watches its keys; the first stop
// that one of its records calls for.
ScanStop SumBlock(BlockSlot& slot, std::vector<ranking::KeyWatch>& watches, RunTotals& totals,
                  std::vector<std::int64_t>& matches, CapturedUsers* captured) {
  // A NaN comparison stops after its record's totals.
  std::int32_t nan_stop = ranking::kNoRecord;
  for (std::size_t t = 0; t < watches.size(); ++t) {
    std::int32_t stop = ranking::WatchBlock(watches[t], slot.keys[t]);
    if (stop != ranking::kNoRecord && (nan_stop == ranking::kNoRecord || stop < nan_stop)) {
      nan_stop = stop;
    }
  }
  std::size_t count = nan_stop == ranking::kNoRecord
                          ? slot.read.records
                          : static_cast<std::size_t>(nan_stop - slot.first) + 1;
  int number = 0;
  std::size_t added = AddBlockToTotals(totals, slot.Numbers(), count, &number);
  CountMatches(slot, added, matches);
  if (added < count) {
    return ScanStop{number, StopCause::kTotals, platform::Operation::kNone,
                    slot.first + static_cast<std::int64_t>(added)};
  }
  if (nan_stop != ranking::kNoRecord) {
    return ScanStop{kFloatInvalid, StopCause::kKeyCompare, platform::Operation::kNone, nan_stop};
  }
  if (captured != nullptr) CaptureBlock(slot, *captured);
  if (!slot.read.status.ok()) {
    // The read stops at the first record it could not have whole.
    return ScanStop{slot.read.status.error_number, StopCause::kUserFile, slot.read.status.operation,
                    slot.first + static_cast<std::int64_t>(slot.read.records)};
  }
  return ScanStop{};
}

ScanStop ReadFailure(const platform::Status& status) {
  return ScanStop{status.error_number, StopCause::kUserFile, status.operation};
}

// Room in the caller's tables for the records of a block that lie past
// those counted at the start (users.dat grew): every table then holds the
// entries it may get, the other threads' merged in as well. False when
// memory is short.
bool MakeRoomForAddedRecords(Scan& scan, std::int64_t first, std::int64_t count) {
  std::int64_t added = first + count - std::max(first, scan.threaded_records);
  if (added <= 0) return true;
  try {
    for (ranking::TopTable& table : scan.scanners.front().tables) {
      ranking::TableGrowRoom(table, static_cast<std::size_t>(added));
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// The blocks in record order, to the file's end; the first stop.
ScanStop SumInOrder(Scan& scan, ScanThreads& threads, std::vector<ranking::KeyWatch>& watches,
                    RunTotals& totals, std::vector<std::int64_t>& matches, CapturedUsers* captured,
                    std::int64_t* records) {
  host::RecordCursor cursor{0, scan.threaded_records};
  // The blocks of the ring, in order.
  RingActor summing;
  summing.summing = true;
  host::RecordBlock own;
  for (RingAction action = RingNext(scan.ring, summing); action.step != RingStep::kDone;
       action = RingNext(scan.ring, summing)) {
    if (action.step == RingStep::kAwaitBlock) {
      WaitForBlock(scan, action.block);
    } else if (action.step == RingStep::kSum) {
      BlockSlot& slot = SlotOf(scan, action.block);
      ScanStop stop = SumBlock(slot, watches, totals, matches, captured);
      if (stop.number != 0) return stop;
      cursor.next = slot.first + static_cast<std::int64_t>(slot.read.records);
    } else if (action.step == RingStep::kWakeSlot) {
      WakeSlot(scan, action.block);
    } else {
      ScanStep(scan, scan.scanners.front(), action, own);
    }
  }
  // The caller's own: with one thread every block, else those added since
  // the start.
  for (;;) {
    std::int64_t count = 0;
    platform::Status counted =
        host::NextBlockRecords(*scan.file, cursor, scan.block_records, &count);
    if (!counted.ok()) return ReadFailure(counted);
    if (count == 0) {
      *records = cursor.next;
      return ScanStop{};
    }
    threads.Join();
    if (scan.scanners.empty() && !MakeScanMemory(scan, 0)) {
      return ScanStop{kOutOfMemory, StopCause::kMemory};
    }
    if (!MakeRoomForAddedRecords(scan, cursor.next, count)) {
      return ScanStop{kOutOfMemory, StopCause::kMemory};
    }
    BlockSlot& slot = scan.slots[0];
    Scanner& self = scan.scanners.front();
    TakeBlock(scan, self, slot, cursor.next, ReadBlock(scan, self, cursor.next, count));
    ScanStop stop = SumBlock(slot, watches, totals, matches, captured);
    if (stop.number != 0) return stop;
    cursor.next = slot.first + static_cast<std::int64_t>(slot.read.records);
  }
}

}  // namespace

ScanResult ReadPass(host::UserFile& users, const host::ExcludedUsers& excluded,
                    std::span<const TableRequest> tables, const ScanPlan& plan, PassExtras extras) {
  ScanResult result;
  result.rows.resize(tables.size());
  if (extras.count_matches) result.excluded_matches.assign(excluded.names.size(), 0);
  Scan scan;
  scan.excluded = &excluded;
  scan.count_matches = extras.count_matches;
  scan.capture = extras.capture;
  scan.file = &users;
  scan.tables = tables;
  scan.block_records = static_cast<std::int64_t>(std::max<std::size_t>(plan.block_records, 1));
  std::vector<ranking::KeyWatch> watches(tables.size());

  platform::Status counted = host::RecordsInFile(users, &scan.threaded_records);
  if (!counted.ok()) {
    result.stop = ReadFailure(counted);
    return result;
  }
  CapturedUsers* captured = nullptr;
  if (extras.capture) {
    captured = &result.captured;
    scan.captured = captured;
    try {
      SizeCapture(*captured, static_cast<std::size_t>(scan.threaded_records));
    } catch (const std::bad_alloc&) {
      result.stop = ScanStop{kOutOfMemory, StopCause::kMemory};
      return result;
    }
  }
  std::int64_t blocks = (scan.threaded_records + scan.block_records - 1) / scan.block_records;
  // An empty file takes no memory unless it grows.
  int threads = static_cast<int>(std::min<std::int64_t>(plan.threads, blocks));
  if (threads < 2 || !MakeScanMemory(scan, threads)) threads = 0;
  {
    ScanThreads running;
    running.scan = &scan;
    if (threads > 0) {
      scan.ring.blocks = blocks;
      try {
        // The caller's thread reads with the first scanner's buffers
        // while it waits to sum.
        running.threads.reserve(static_cast<std::size_t>(threads - 1));
        for (std::size_t i = 1; i < scan.scanners.size(); ++i) {
          running.threads.emplace_back(ScanBlocks, std::ref(scan), std::ref(scan.scanners[i]));
        }
      } catch (const std::system_error&) {
        // Fewer threads take every block all the same.
      } catch (const std::bad_alloc&) {
      }
      // None at all: the caller reads every block, into the first slot.
      if (running.threads.empty()) scan.ring.blocks = 0;
      scan.ring.lead = static_cast<std::int64_t>(running.threads.size()) - 1;
    }
    try {
      result.stop = SumInOrder(scan, running, watches, result.totals, result.excluded_matches,
                               captured, &result.records);
    } catch (const std::bad_alloc&) {
      // Only the capture of records added meanwhile can grow.
      result.stop = ScanStop{kOutOfMemory, StopCause::kMemory};
    }
  }
  if (result.stop.number != 0) return result;
  if (captured != nullptr) {
    // Every record read through, no more: the capture was sized at the start.
    SizeCapture(*captured, static_cast<std::size_t>(result.records));
  }

  // Each thread's memory goes as soon as it is merged: the rows' read-back
  // comes next.
  scan.slots.reset();
  for (std::size_t t = 0; t < tables.size() && !scan.scanners.empty(); ++t) {
    ranking::TopTable& table = scan.scanners.front().tables[t];
    for (std::size_t i = 1; i < scan.scanners.size(); ++i) {
      ranking::TableMerge(table, scan.scanners[i].tables[t]);
    }
    result.rows[t] = ranking::TableTakeRows(table, watches[t]);
  }
  return result;
}

}  // namespace scan
