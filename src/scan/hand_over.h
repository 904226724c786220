#ifndef MOLTNRAY_SCAN_HAND_OVER_H_
#define MOLTNRAY_SCAN_HAND_OVER_H_

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// The rules by which the scan's threads hand work to one another, and
// nothing else: which block a thread takes, when a slot of the ring may be
// filled, summed and freed, when a baseline's chunk may be read into or
// taken, and who must then be woken. The read pass and the period pass
// run them as they are here, with their waits and wake-ups around them; a
// test runs them step by step, in any order the threads could, without
// threads.
namespace scan {

// The read pass's ring: the threads read blocks of users.dat and put each
// into a slot; the summing step takes the slots in block order and frees
// each for the block a ring later.

// One slot's turn: 2b while it waits for block b's numbers, 2b + 1 once
// they are in. Apart from its neighbours' cache lines.
struct alignas(64) RingTurn {
  std::atomic<std::int64_t> turn{0};
  // The scanning threads asleep until the slot is free.
  std::atomic<int> sleepers{0};
};

struct BlockRing {
  std::int64_t blocks = 0;  // the blocks handed over through the ring
  std::int64_t slot_count = 0;
  // How many blocks past the one it waits for the summing step sleeps for,
  // so that it is woken once for several.
  std::int64_t lead = 0;
  std::unique_ptr<RingTurn[]> turns;
  std::atomic<std::int64_t> next_block{0};  // the next block no thread has taken
  // The block whose arrival wakes the summing step; -1 while it is awake.
  std::atomic<std::int64_t> awaited_block{-1};
};

// A ring of `slot_count` slots, each waiting for its first block. Throws
// std::bad_alloc.
void MakeRing(BlockRing& ring, std::int64_t slot_count);

// The slot of `block`, from 0.
std::int64_t RingSlot(const BlockRing& ring, std::int64_t block);
// The slot of `block` waits for its numbers.
bool RingSlotFree(const BlockRing& ring, std::int64_t block);
// The numbers of `block` are in its slot.
bool RingBlockIn(const BlockRing& ring, std::int64_t block);

// What a thread does next in the ring.
enum class RingStep {
  kRead,        // read `block` into the thread's own buffer
  kAwaitSlot,   // wait until RingSlotFree(block)
  kFill,        // put the read block into its slot
  kWakeSummer,  // wake the summing step, asleep until `block` is in
  kAwaitBlock,  // the summing step's: wait until RingBlockIn(block)
  kSum,         // the summing step's: sum the slot of `block`
  kWakeSlot,    // the summing step's: wake the threads asleep on `block`'s slot
  kDone,        // nothing left to take (or, for the summing step, to sum)
};

struct RingAction {
  RingStep step = RingStep::kDone;
  std::int64_t block = -1;
};

// Where one thread stands in the ring.
struct RingActor {
  bool summing = false;  // the summing step, else a scanning thread
  bool started = false;
  RingStep at = RingStep::kDone;  // the step it was last given
  std::int64_t block = -1;        // the block it reads or fills
  std::int64_t next_sum = 0;      // the summing step's: the next block to sum
};

// The thread's next step, once the one it was given last is done. A
// scanning thread takes the next block, reads it, waits for its slot,
// fills it and wakes the summing step if it waits for that block. The
// summing step takes the blocks in order: while the one it needs is not
// in, it reads blocks of its own, but only those whose slot it does not
// wait for; it sums each block before its slot is freed.
RingAction RingNext(BlockRing& ring, RingActor& actor);

// A scanning thread going to sleep on the slot of `block`, and leaving it:
// a sleeper is counted before it looks at the slot again, and the summing
// step counts them after it frees the slot, so one of the two sees the
// other.
void RingSleepOnSlot(BlockRing& ring, std::int64_t block);
void RingLeaveSlot(BlockRing& ring, std::int64_t block);

// The block the summing step first sleeps for while it waits for `block`:
// a few ahead, never past the last.
std::int64_t RingFirstAwaited(const BlockRing& ring, std::int64_t block);
// With the summing step's lock held, before each sleep: the block to be
// woken for (`awaited`, or `block` itself once `awaited` is in), told to
// the threads; -1 once `block` is in, and no sleep.
std::int64_t RingAwait(BlockRing& ring, std::int64_t block, std::int64_t awaited);

// The period pass's read-ahead of a baseline: a thread reads one chunk
// while the walk takes the entries of the other, each in turn. Guarded by
// the stream's lock.
struct ChunkTurns {
  std::array<bool, 2> full{};  // read in, not yet given back by the walk
  std::size_t fill = 0;        // the reader's next chunk
  std::size_t take = 0;        // the walk's next chunk, or the one it holds
  bool holding = false;        // the walk holds `take`
};

// The reader's: chunk `fill` may be read into.
bool ChunkFree(const ChunkTurns& turns);
// The reader's: chunk `fill` is read in; the reader goes on to the other.
void ChunkFilled(ChunkTurns& turns);
// The walk's: the chunk it holds is given back, for the reader to fill
// again; false when it held none (nobody to wake).
bool ChunkGiveBack(ChunkTurns& turns);
// The walk's: its next chunk is read in.
bool ChunkReady(const ChunkTurns& turns);
// The walk's: takes its next chunk; which one it is.
std::size_t ChunkTake(ChunkTurns& turns);

}  // namespace scan

#endif  // MOLTNRAY_SCAN_HAND_OVER_H_
