// The hand-over rules run step by step, without threads: a scheduler of
// the test picks which thread takes its next step, in every order a seed
// gives, and the threads' waits and wake-ups are played as a condition
// variable would play them. Whatever the order, each block is summed once,
// in order, from the slot it was put in, and nobody is left asleep with
// nothing to wake it.
#include "scan/hand_over.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace scan {
namespace {

// One thread of the ring as the scheduler sees it.
struct Thread {
  RingActor ring;
  RingAction action;
  enum class State { kReady, kAsleepOnSlot, kAsleepForBlock, kDone } state = State::kReady;
  std::int64_t awaited = -1;  // the summing step's, while it sleeps
  bool counted = false;       // counted among its slot's sleepers
  std::int64_t read = -1;     // the block in its buffer
};

struct RingRun {
  BlockRing ring;
  std::vector<Thread> threads;           // the summing step first
  std::vector<std::int64_t> slot_holds;  // per slot: the block in it, -1 none yet
  std::vector<int> filled;               // per block: how often it was put in a slot
  std::vector<std::int64_t> summed;      // the blocks, in the order summed
  std::string fault;                     // the first rule broken
};

std::string Describe(const RingRun& run) {
  std::ostringstream text;
  for (std::size_t t = 0; t < run.threads.size(); ++t) {
    const Thread& thread = run.threads[t];
    text << (t == 0 ? "summing step" : "thread " + std::to_string(t)) << ": step "
         << static_cast<int>(thread.action.step) << " block " << thread.action.block << ", state "
         << static_cast<int>(thread.state) << ", awaiting " << thread.awaited << "; ";
  }
  text << "summed " << run.summed.size() << " of " << run.ring.blocks;
  return text.str();
}

void Wake(RingRun& run, Thread::State asleep, std::int64_t slot) {
  for (Thread& thread : run.threads) {
    if (thread.state != asleep) continue;
    if (asleep == Thread::State::kAsleepOnSlot && RingSlot(run.ring, thread.action.block) != slot) {
      continue;
    }
    thread.state = Thread::State::kReady;
  }
}

// One step of `thread`: its action, or the part of it it can do now.
void Step(RingRun& run, Thread& thread) {
  const std::int64_t block = thread.action.block;
  const auto slot = static_cast<std::size_t>(block >= 0 ? RingSlot(run.ring, block) : 0);
  switch (thread.action.step) {
    case RingStep::kRead:
      thread.read = block;
      break;
    case RingStep::kAwaitSlot:
      // As the read pass waits: looked at; else counted and asleep, with
      // the lock, until woken; then looked at again.
      if (!RingSlotFree(run.ring, block)) {
        if (!thread.counted) RingSleepOnSlot(run.ring, block);
        thread.counted = true;
        thread.state = Thread::State::kAsleepOnSlot;
        return;
      }
      if (thread.counted) RingLeaveSlot(run.ring, block);
      thread.counted = false;
      break;
    case RingStep::kFill: {
      const std::int64_t held = run.slot_holds[slot];
      if (thread.read != block) {
        run.fault = "block " + std::to_string(block) + " put in from a buffer holding block " +
                    std::to_string(thread.read);
      } else if (held >= 0 && (held >= static_cast<std::int64_t>(run.summed.size()) ||
                               run.summed[static_cast<std::size_t>(held)] != held)) {
        run.fault = "block " + std::to_string(block) + " put in the slot of block " +
                    std::to_string(held) + " before that one was summed";
      }
      run.slot_holds[slot] = block;
      ++run.filled[static_cast<std::size_t>(block)];
      break;
    }
    case RingStep::kWakeSummer:
      if (run.threads.front().state == Thread::State::kAsleepForBlock) {
        run.threads.front().state = Thread::State::kReady;
      }
      break;
    case RingStep::kAwaitBlock: {
      if (thread.awaited < 0) {
        if (RingBlockIn(run.ring, block)) break;
        thread.awaited = RingFirstAwaited(run.ring, block);
      }
      if (thread.awaited < block || thread.awaited >= run.ring.blocks) {
        run.fault = "the summing step waits for block " + std::to_string(thread.awaited) +
                    " while it needs block " + std::to_string(block) + " of " +
                    std::to_string(run.ring.blocks);
        return;
      }
      thread.awaited = RingAwait(run.ring, block, thread.awaited);
      if (thread.awaited >= 0) {
        thread.state = Thread::State::kAsleepForBlock;
        return;
      }
      break;
    }
    case RingStep::kSum:
      if (run.slot_holds[slot] != block) {
        run.fault = "block " + std::to_string(block) + " summed from a slot holding block " +
                    std::to_string(run.slot_holds[slot]);
      } else if (block != static_cast<std::int64_t>(run.summed.size())) {
        run.fault = "block " + std::to_string(block) + " summed after " +
                    std::to_string(run.summed.size()) + " blocks";
      }
      run.summed.push_back(block);
      break;
    case RingStep::kWakeSlot:
      Wake(run, Thread::State::kAsleepOnSlot, static_cast<std::int64_t>(slot));
      break;
    case RingStep::kDone:
      thread.state = Thread::State::kDone;
      return;
  }
  thread.action = RingNext(run.ring, thread.ring);
}

// A whole hand-over of `blocks` blocks by the summing step and `scanning`
// threads through `slots` slots, in the order `seed` picks; the first rule
// broken, or "" when none was.
std::string RunRing(int scanning, std::int64_t slots, std::int64_t blocks, unsigned seed) {
  RingRun run;
  MakeRing(run.ring, slots);
  run.ring.blocks = blocks;
  run.ring.lead = scanning - 1;
  run.slot_holds.assign(static_cast<std::size_t>(slots), -1);
  run.filled.assign(static_cast<std::size_t>(blocks), 0);
  run.threads.resize(static_cast<std::size_t>(scanning) + 1);
  run.threads.front().ring.summing = true;
  // Each starts with its first step, as the threads are started.
  for (Thread& thread : run.threads) thread.action = RingNext(run.ring, thread.ring);
  std::mt19937 pick(seed);
  for (int steps = 0; run.fault.empty(); ++steps) {
    std::vector<Thread*> ready;
    for (Thread& thread : run.threads) {
      if (thread.state == Thread::State::kReady) ready.push_back(&thread);
    }
    if (ready.empty()) {
      bool all_done = true;
      for (const Thread& thread : run.threads) all_done &= thread.state == Thread::State::kDone;
      if (!all_done) return "asleep with nobody to wake them: " + Describe(run);
      break;
    }
    if (steps > 100000) return "no end: " + Describe(run);
    Step(run, *ready[pick() % ready.size()]);
  }
  if (!run.fault.empty()) return run.fault + ": " + Describe(run);
  for (std::int64_t b = 0; b < blocks; ++b) {
    if (run.filled[static_cast<std::size_t>(b)] != 1) {
      return "block " + std::to_string(b) + " put in " +
             std::to_string(run.filled[static_cast<std::size_t>(b)]) + " times";
    }
  }
  if (static_cast<std::int64_t>(run.summed.size()) != blocks) return "not every block summed";
  return "";
}

TEST(BlockRing, EveryOrderOfTheThreadsSumsEachBlockOnceInOrder) {
  int runs = 0;
  for (int scanning : {1, 2, 3}) {
    for (std::int64_t slots : {scanning, scanning + 1, 2 * scanning + 1}) {
      for (std::int64_t blocks : {1, 2, 5, 11}) {
        for (unsigned seed = 0; seed < 300; ++seed, ++runs) {
          const std::string fault = RunRing(scanning, slots, blocks, seed);
          ASSERT_EQ(fault, "") << scanning << " threads, " << slots << " slots, " << blocks
                               << " blocks, order " << seed;
        }
      }
    }
  }
  EXPECT_EQ(runs, 3 * 3 * 4 * 300);
}

// A baseline's chunks between the thread that reads them ahead and the
// walk, played the same way.
struct ChunkRun {
  ChunkTurns turns;
  std::array<int, 2> holds{-1, -1};  // the chunk number read into each
  enum class State { kReady, kAsleep, kDone };
  State reader = State::kReady;
  State walk = State::kReady;
  int reading = -1;       // the reader's: the chunk it reads into, -1 none
  int read = 0;           // the reader's: chunks read
  bool walk_has = false;  // the walk's: it holds a chunk to take entries from
  std::size_t taken = 0;
  int walked = 0;  // the walk's: chunks taken
  std::string fault;
};

void ReaderStep(ChunkRun& run, int chunks) {
  if (run.reading < 0) {
    // With the lock: a free chunk, or asleep until the walk gives one back.
    if (!ChunkFree(run.turns)) {
      run.reader = ChunkRun::State::kAsleep;
      return;
    }
    run.reading = static_cast<int>(run.turns.fill);
    return;
  }
  // Read without the lock, then told with it.
  const auto k = static_cast<std::size_t>(run.reading);
  if (run.turns.holding && run.turns.take == k) {
    run.fault = "chunk " + std::to_string(run.read) + " read into the one the walk holds";
  }
  run.holds[k] = run.read++;
  ChunkFilled(run.turns);
  run.reading = -1;
  if (run.walk == ChunkRun::State::kAsleep) run.walk = ChunkRun::State::kReady;
  // The last chunk (the baseline's end) ends the thread.
  if (run.read == chunks) run.reader = ChunkRun::State::kDone;
}

void WalkStep(ChunkRun& run, int chunks) {
  if (run.walk_has) {
    // Its entries taken, without the lock.
    if (run.holds[run.taken] != run.walked) {
      run.fault = "the walk took chunk " + std::to_string(run.holds[run.taken]) + " as chunk " +
                  std::to_string(run.walked);
    }
    ++run.walked;
    run.walk_has = false;
    if (run.walked == chunks) run.walk = ChunkRun::State::kDone;
    return;
  }
  // With the lock: the chunk it held given back, the next one taken.
  if (ChunkGiveBack(run.turns) && run.reader == ChunkRun::State::kAsleep) {
    run.reader = ChunkRun::State::kReady;
  }
  if (!ChunkReady(run.turns)) {
    run.walk = ChunkRun::State::kAsleep;
    return;
  }
  run.taken = ChunkTake(run.turns);
  run.walk_has = true;
}

std::string RunChunks(int chunks, unsigned seed) {
  ChunkRun run;
  std::mt19937 pick(seed);
  for (int steps = 0; run.fault.empty(); ++steps) {
    const bool reader = run.reader == ChunkRun::State::kReady;
    const bool walk = run.walk == ChunkRun::State::kReady;
    if (!reader && !walk) {
      if (run.walk == ChunkRun::State::kDone && run.reader == ChunkRun::State::kDone) break;
      return "asleep with nobody to wake them: read " + std::to_string(run.read) + ", walked " +
             std::to_string(run.walked) + " of " + std::to_string(chunks);
    }
    if (steps > 10000) return "no end";
    if (reader && (!walk || pick() % 2 == 0)) {
      ReaderStep(run, chunks);
    } else {
      WalkStep(run, chunks);
    }
  }
  return run.fault;
}

TEST(ChunkTurns, TheWalkTakesEveryChunkInTurnWhateverTheOrder) {
  for (int chunks : {1, 2, 3, 7}) {
    for (unsigned seed = 0; seed < 200; ++seed) {
      ASSERT_EQ(RunChunks(chunks, seed), "") << chunks << " chunks, order " << seed;
    }
  }
}

}  // namespace
}  // namespace scan
