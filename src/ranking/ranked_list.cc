#include "ranking/ranked_list.h"

#include <cmath>
#include <new>
#include <stdexcept>
#include <utility>

namespace ranking {

namespace {

constexpr std::size_t kBestSize = 16;

// True when `a` comes off the list before `b`. No key in the list is NaN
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

void MakeHeap(std::vector<RankedNode>& heap) {
  for (std::size_t index = heap.size() / 2; index-- > 0;) SiftDown(heap, index);
}

std::size_t BestCount(const RankedList& list) { return list.best.size() - list.best_begin; }

// Puts `node` in its place among the best, which are sorted so that the last
// comes off first. Room for it must be there.
void InsertSorted(RankedList& list, const RankedNode& node) {
  std::size_t at = list.best.size();
  while (at > list.best_begin && ComesFirst(list.best[at - 1], node)) --at;
  list.best.insert(list.best.begin() + static_cast<std::ptrdiff_t>(at), node);
}

// Drops the first of the best (the last to come off); the space before
// `best_begin` is given back now and then, not on every drop.
void DropFirstOfBest(RankedList& list) {
  if (++list.best_begin == kBestSize) {
    list.best.erase(list.best.begin(), list.best.begin() + static_cast<std::ptrdiff_t>(kBestSize));
    list.best_begin = 0;
  }
}

bool MakeRoom(std::vector<RankedNode>& nodes, std::size_t count) {
  if (nodes.capacity() - nodes.size() >= count) return true;
  try {
    nodes.reserve(nodes.size() < 8 ? 8 + count : 2 * nodes.size() + count);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

}  // namespace

void ListInit(RankedList& list) {
  list.best.clear();
  list.best_begin = 0;
  list.rest.clear();
  list.rest_is_heap = false;
  list.next_sequence = 0;
}

void ListReserve(RankedList& list, std::size_t count) {
  try {
    list.best.reserve(2 * kBestSize);
    list.rest.reserve(count);
  } catch (const std::bad_alloc&) {
    // Growing one entry at a time may still fit.
  } catch (const std::length_error&) {
  }
}

InsertResult ListInsert(RankedList& list, const RankEntry& entry) {
  // A sorted list compares a new key with its first one before anything
  // else; a NaN on either side of that comparison is an invalid operation.
  // A NaN can only be in the list as its sole entry.
  if (!ListEmpty(list)) {
    const RankedNode& sole = BestCount(list) == 0 ? list.rest.front() : list.best.back();
    if (std::isnan(entry.Key) || std::isnan(sole.key)) {
      return InsertResult::kNotANumber;
    }
  }
  RankedNode node{entry.Key, entry.RecordNumber, list.next_sequence};

  // Room for two: the node, and the last of the best that it may push out.
  if (!MakeRoom(list.rest, 1) || !MakeRoom(list.best, 1)) return InsertResult::kOutOfMemory;
  if (list.rest_is_heap) {
    list.rest.push_back(node);
    SiftUp(list.rest, list.rest.size() - 1);
  } else if (BestCount(list) > 0 && !ComesFirst(node, list.best[list.best_begin]) &&
             (!list.rest.empty() || BestCount(list) == kBestSize)) {
    // It comes after every one of the best, and they are enough.
    list.rest.push_back(node);
  } else {
    if (BestCount(list) == kBestSize) {
      // The last of the best makes room and joins the rest.
      list.rest.push_back(list.best[list.best_begin]);
      DropFirstOfBest(list);
    }
    InsertSorted(list, node);
  }
  ++list.next_sequence;
  return InsertResult::kInserted;
}

bool ListEmpty(const RankedList& list) { return BestCount(list) == 0 && list.rest.empty(); }

bool ListPopFront(RankedList& list, RankEntry& entry) {
  if (ListEmpty(list)) return false;
  RankedNode first;
  if (list.rest_is_heap) {
    first = list.rest.front();
    list.rest.front() = list.rest.back();
    list.rest.pop_back();
    if (list.rest.empty()) {
      list.rest_is_heap = false;
    } else {
      SiftDown(list.rest, 0);
    }
  } else {
    first = list.best.back();
    list.best.pop_back();
    if (BestCount(list) == 0) {
      list.best.clear();
      list.best_begin = 0;
    }
    if (BestCount(list) == 0 && !list.rest.empty()) {
      MakeHeap(list.rest);
      list.rest_is_heap = true;
    }
  }
  entry.RecordNumber = first.record_number;
  entry.Key = first.key;
  return true;
}

void ListClear(RankedList& list) {
  list.best.clear();
  list.best_begin = 0;
  list.rest.clear();
  list.rest.shrink_to_fit();
  list.rest_is_heap = false;
}

}  // namespace ranking
