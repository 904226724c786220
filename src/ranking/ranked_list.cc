#include "ranking/ranked_list.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/run_stop.h"

namespace ranking {

namespace {

// True when `a` comes off the list before `b`. No key in the heap is NaN
// once it holds two entries, so this never meets one.
bool ComesFirst(const RankedNode& a, const RankedNode& b) {
  if (a.key != b.key) return a.key > b.key;
  return a.sequence > b.sequence;
}

void SiftUp(std::vector<RankedNode>& heap, std::size_t index) {
  RankedNode node = heap[index];
  while (index > 0) {
    std::size_t parent = (index - 1) / 2;
    if (!ComesFirst(node, heap[parent])) break;
    heap[index] = heap[parent];
    index = parent;
  }
  heap[index] = node;
}

void SiftDown(std::vector<RankedNode>& heap, std::size_t index) {
  std::size_t size = heap.size();
  RankedNode node = heap[index];
  for (;;) {
    std::size_t child = 2 * index + 1;
    if (child >= size) break;
    if (child + 1 < size && ComesFirst(heap[child + 1], heap[child])) ++child;
    if (!ComesFirst(heap[child], node)) break;
    heap[index] = heap[child];
    index = child;
  }
  heap[index] = node;
}

[[noreturn]] void StopOutOfMemory() {
  platform::Stop(platform::kOutOfMemory, platform::Subsystem::kRanking,
                 platform::Operation::kAllocate);
}

void MakeHeap(std::vector<RankedNode>& heap) {
  for (std::size_t index = heap.size() / 2; index-- > 0;) SiftDown(heap, index);
}

}  // namespace

void ListInit(RankedList& list) {
  list.heap.clear();
  list.next_sequence = 0;
  list.ordered = false;
}

void ListReserve(RankedList& list, std::size_t count) {
  try {
    list.heap.reserve(count);
  } catch (const std::bad_alloc&) {
    // Growing one entry at a time may still fit.
  } catch (const std::length_error&) {
  }
}

void ListInsert(RankedList& list, const RankEntry& entry) {
  // A sorted list compares a new key with its first one before anything
  // else; a NaN on either side of that comparison is an invalid operation.
  // A NaN can only be in the list as its sole entry, so the first entry is
  // the top of the heap.
  if (!list.heap.empty() && (std::isnan(entry.Key) || std::isnan(list.heap.front().key))) {
    platform::Stop(platform::kFloatInvalid, platform::Subsystem::kRanking,
                   platform::Operation::kCompare);
  }
  try {
    list.heap.push_back(RankedNode{entry.Key, entry.RecordNumber, list.next_sequence});
  } catch (const std::bad_alloc&) {
    StopOutOfMemory();
  } catch (const std::length_error&) {
    StopOutOfMemory();
  }
  ++list.next_sequence;
  if (list.ordered) SiftUp(list.heap, list.heap.size() - 1);
}

bool ListEmpty(const RankedList& list) { return list.heap.empty(); }

bool ListPopFront(RankedList& list, RankEntry& entry) {
  if (list.heap.empty()) return false;
  if (!list.ordered) {
    MakeHeap(list.heap);
    list.ordered = true;
  }
  entry.RecordNumber = list.heap.front().record_number;
  entry.Key = list.heap.front().key;
  list.heap.front() = list.heap.back();
  list.heap.pop_back();
  if (!list.heap.empty()) SiftDown(list.heap, 0);
  return true;
}

void ListClear(RankedList& list) {
  list.heap.clear();
  list.heap.shrink_to_fit();
  list.ordered = false;
}

}  // namespace ranking
