#include "scan/hand_over.h"

#include <algorithm>

namespace scan {

void MakeRing(BlockRing& ring, std::int64_t slot_count) {
  ring.slot_count = slot_count;
  ring.turns = std::make_unique<RingTurn[]>(static_cast<std::size_t>(slot_count));
  for (std::int64_t i = 0; i < slot_count; ++i) {
    ring.turns[static_cast<std::size_t>(i)].turn.store(2 * i, std::memory_order_relaxed);
  }
}

std::int64_t RingSlot(const BlockRing& ring, std::int64_t block) { return block % ring.slot_count; }

namespace {

RingTurn& TurnOf(const BlockRing& ring, std::int64_t block) {
  return ring.turns[static_cast<std::size_t>(RingSlot(ring, block))];
}

// A block for a scanning thread: the next one no thread has taken.
RingAction TakeBlock(BlockRing& ring, RingActor& actor) {
  actor.block = ring.next_block.fetch_add(1, std::memory_order_relaxed);
  if (actor.block >= ring.blocks) return {RingStep::kDone, -1};
  return {RingStep::kRead, actor.block};
}

// A block for the summing step to read itself while it waits for
// `waiting`: only one whose slot is free already, within the ring from
// the block it waits for, so that it never waits for itself.
bool ClaimBlock(BlockRing& ring, std::int64_t waiting, std::int64_t* block) {
  std::int64_t next = ring.next_block.load(std::memory_order_relaxed);
  while (next < ring.blocks && next < waiting + ring.slot_count) {
    if (ring.next_block.compare_exchange_weak(next, next + 1, std::memory_order_relaxed)) {
      *block = next;
      return true;
    }
  }
  return false;
}

// The summing step's way to its next block: blocks of its own while there
// are any to take and that one is not in, so that it seldom sleeps.
RingAction ReadOrAwait(BlockRing& ring, RingActor& actor) {
  if (actor.next_sum >= ring.blocks) return {RingStep::kDone, -1};
  if (!RingBlockIn(ring, actor.next_sum) && ClaimBlock(ring, actor.next_sum, &actor.block)) {
    return {RingStep::kRead, actor.block};
  }
  return {RingStep::kAwaitBlock, actor.next_sum};
}

// The read block is in its slot: true when the summing step sleeps until
// it is.
bool PutBlock(BlockRing& ring, std::int64_t block) {
  TurnOf(ring, block).turn.store(2 * block + 1);
  return ring.awaited_block.load() == block;
}

// The summed block's slot freed for the block a ring later: true when a
// thread sleeps on it.
bool FreeSlot(BlockRing& ring, std::int64_t block) {
  RingTurn& slot = TurnOf(ring, block);
  slot.turn.store(2 * (block + ring.slot_count));
  return slot.sleepers.load() > 0;
}

RingAction Next(BlockRing& ring, RingActor& actor) {
  if (!actor.started) {
    actor.started = true;
    return actor.summing ? ReadOrAwait(ring, actor) : TakeBlock(ring, actor);
  }
  switch (actor.at) {
    case RingStep::kRead:
      return {RingStep::kAwaitSlot, actor.block};
    case RingStep::kAwaitSlot:
      return {RingStep::kFill, actor.block};
    case RingStep::kFill:
      // The summing step is awake: it reads only while it waits for none.
      if (PutBlock(ring, actor.block) && !actor.summing) {
        return {RingStep::kWakeSummer, actor.block};
      }
      break;
    case RingStep::kAwaitBlock:
      return {RingStep::kSum, actor.next_sum};
    case RingStep::kSum: {
      const std::int64_t summed = actor.next_sum++;
      if (FreeSlot(ring, summed)) return {RingStep::kWakeSlot, summed};
      break;
    }
    case RingStep::kWakeSummer:
    case RingStep::kWakeSlot:
      break;
    case RingStep::kDone:
      return {RingStep::kDone, -1};
  }
  return actor.summing ? ReadOrAwait(ring, actor) : TakeBlock(ring, actor);
}

}  // namespace

bool RingSlotFree(const BlockRing& ring, std::int64_t block) {
  return TurnOf(ring, block).turn.load() == 2 * block;
}

bool RingBlockIn(const BlockRing& ring, std::int64_t block) {
  return TurnOf(ring, block).turn.load() == 2 * block + 1;
}

RingAction RingNext(BlockRing& ring, RingActor& actor) {
  RingAction action = Next(ring, actor);
  actor.at = action.step;
  return action;
}

void RingSleepOnSlot(BlockRing& ring, std::int64_t block) {
  TurnOf(ring, block).sleepers.fetch_add(1);
}

void RingLeaveSlot(BlockRing& ring, std::int64_t block) {
  TurnOf(ring, block).sleepers.fetch_sub(1);
}

std::int64_t RingFirstAwaited(const BlockRing& ring, std::int64_t block) {
  return std::min(block + ring.lead, ring.blocks - 1);
}

std::int64_t RingAwait(BlockRing& ring, std::int64_t block, std::int64_t awaited) {
  while (!RingBlockIn(ring, block)) {
    if (RingBlockIn(ring, awaited)) awaited = block;
    ring.awaited_block.store(awaited);
    if (!RingBlockIn(ring, awaited)) return awaited;
  }
  ring.awaited_block.store(-1);
  return -1;
}

bool ChunkFree(const ChunkTurns& turns) { return !turns.full[turns.fill]; }

void ChunkFilled(ChunkTurns& turns) {
  turns.full[turns.fill] = true;
  turns.fill ^= 1;
}

bool ChunkGiveBack(ChunkTurns& turns) {
  if (!turns.holding) return false;
  turns.full[turns.take] = false;
  turns.take ^= 1;
  turns.holding = false;
  return true;
}

bool ChunkReady(const ChunkTurns& turns) { return turns.full[turns.take]; }

std::size_t ChunkTake(ChunkTurns& turns) {
  turns.holding = true;
  return turns.take;
}

}  // namespace scan
