#ifndef MOLTNRAY_SCAN_SCAN_PLAN_H_
#define MOLTNRAY_SCAN_SCAN_PLAN_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/rank_mode.h"
#include "platform/process.h"

namespace scan {

// One table that the read pass ranks: by which number, and how many rows.
struct TableRequest {
  host::RankMode mode = host::RankMode::kUploads;
  std::size_t rows = 0;
};

// How many threads read users.dat, and in blocks of how many records.
struct ScanPlan {
  int threads = 1;  // 1: the caller's thread reads every block itself
  std::size_t block_records = 0;
  // The threads that read back and draw a long list's rows: the scan's, or
  // more where the board's size or the scan's memory held those back (the
  // read-back comes once that memory is gone).
  int row_threads = 1;
};

// The thread count, 1 for the caller's thread alone; by default it follows
// the processors and the file's size.
inline constexpr const char* kThreadsVariable = "MOLTNRAY_THREADS";
// Records per block; for tests that put blocks' edges where they like.
inline constexpr const char* kBlockRecordsVariable = "MOLTNRAY_BLOCK_RECORDS";

// 128 records (128,000 bytes): the block and its numbers stay in the
// processor's cache (64 KB measured slower). The smallest default block.
inline constexpr std::size_t kDefaultBlockRecords = 128;
// On a large board the default blocks grow up to this, so that each thread
// still has this many blocks: fewer blocks cost the summing step less, which
// counts when the machine is busy (measured, see docs/performance.md).
inline constexpr std::size_t kLargestDefaultBlockRecords = 512;
inline constexpr std::int64_t kDefaultBlocksPerThread = 256;
// Larger blocks only while the threads' buffers stay within this: a list
// of many rows keeps the memory for its tables.
inline constexpr std::size_t kLargeBlocksMemory = 8u << 20;
// Where the system does not say how busy its processors are (Windows),
// the default takes at most this many: past it, the threads of a busy
// machine were slower (measured, see docs/performance.md).
inline constexpr int kUntoldLoadMostThreads = 8;
// A thread starts only for this many records of its own: a thread's start
// and its first touches of its memory cost, and more threads than this on
// a board of 100,000 users measured slower (see docs/performance.md).
inline constexpr std::int64_t kRecordsPerThread = 12288;
// One processor in this many is left to the rest of the machine: with a
// thread on every one, whatever else wakes holds one of them up, and runs
// on a quiet machine varied up to three times (12 threads of 15 measured
// steadiest).
inline constexpr int kProcessorsPerSpare = 5;

// The most records a block may hold.
inline constexpr std::size_t kMostBlockRecords = 8192;
// The ring of blocks holds about this many records per thread, in 16 to
// 64 slots: a thread that is slow with one block, or a summing step slow
// to wake, holds the others up only later. Fewer (16 slots of 128 records)
// measured up to twice as slow on a busy machine.
inline constexpr std::size_t kRingRecordsPerThread = 8192;
inline constexpr std::size_t kFewestSlotsPerThread = 16;
inline constexpr std::size_t kMostSlotsPerThread = 64;
// What the threads may take together for their blocks, slots and tables,
// so that a million users' bulletin of every user stays under 19 MiB (7
// threads; 8 took 19.4 MiB, no faster).
inline constexpr std::size_t kScanMemory = 18u << 20;

// The stack of each thread of the scan and of the rows' read-back. Their
// work takes less than 24 KB (the tests all pass with that); the stacks of
// ended threads stay mapped for the next ones, so under a limit on the
// address space a dozen stacks of 512 KB left no room for a long list's
// rows.
inline constexpr std::size_t kThreadStackBytes = 128u << 10;

// The slots of the ring that each thread brings, for blocks of this size.
std::size_t SlotsPerThread(std::size_t block_records);

// The memory of one thread's blocks, slots and tables.
std::size_t ScanThreadBytes(std::size_t block_records, std::span<const TableRequest> tables);

// Whether the plan for this file asks how busy the processors are: only
// an unpinned one for a board that several threads would read.
bool PlanAsksLoad(std::string_view threads_text, std::int64_t file_size);

// `threads_text` and `block_text` are the variables' values, empty when
// they are not set; values that are not positive numbers are ignored. The
// threads are never more than the processors, nor the blocks, nor what
// kScanMemory holds. Unpinned, the plan follows the file's size, the
// processors and what `load` says other threads keep busy of them, chosen
// once before the file is read.
ScanPlan PlanScan(std::string_view threads_text, std::string_view block_text, int processors,
                  std::int64_t file_size, std::span<const TableRequest> tables,
                  const platform::ProcessorLoad& load = {});

}  // namespace scan

#endif  // MOLTNRAY_SCAN_SCAN_PLAN_H_
