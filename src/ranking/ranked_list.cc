#include "ranking/ranked_list.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

namespace ranking {

namespace {

// True when `a` comes off the list before `b`. No key in the list is NaN
// once it holds two entries, so this never meets one.
bool ComesFirst(const RankedNode& a, const RankedNode& b) {
  if (a.key != b.key) return a.key > b.key;
  return a.sequence > b.sequence;
}

// The orders of the two heaps: the greatest is on top. Lambdas rather than
// functions, so that the heap algorithms inline them.
constexpr auto WorstOnTop = [](const RankedNode& a, const RankedNode& b) {
  return ComesFirst(a, b);
};
constexpr auto FirstOnTop = [](const RankedNode& a, const RankedNode& b) {
  return ComesFirst(b, a);
};

// Grows the kept entries by doubling, but never past `most`.
bool Append(RankedList& list, const RankedNode& node, std::size_t most) {
  std::vector<RankedNode>& nodes = list.nodes;
  try {
    if (nodes.size() == nodes.capacity()) {
      nodes.reserve(std::min(std::max<std::size_t>(8, 2 * nodes.size()), most));
    }
    nodes.push_back(node);
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  // Only a full list has the worst on top.
  if (list.layout == RankedLayout::kFirstOnTop) {
    std::push_heap(nodes.begin(), nodes.end(), FirstOnTop);
  }
  return true;
}

// Room beyond the limit for unordered entries before they are trimmed.
constexpr std::size_t kMinimumSpare = 64;

std::size_t UnorderedRoom(const RankedList& list) {
  return list.pops_left + std::max(list.pops_left, kMinimumSpare);
}

// Keeps the `pops_left` entries that come off first, unordered; the worst
// of them sets the floor.
void Trim(RankedList& list) {
  if (list.nodes.size() <= list.pops_left) return;
  auto last = list.nodes.begin() + static_cast<std::ptrdiff_t>(list.pops_left - 1);
  std::nth_element(list.nodes.begin(), last, list.nodes.end(), WorstOnTop);
  list.floor = last->key;
  list.nodes.resize(list.pops_left);
}

void Arrange(RankedList& list, RankedLayout layout) {
  if (list.layout == layout) return;
  if (list.layout == RankedLayout::kUnordered) Trim(list);
  if (layout == RankedLayout::kWorstOnTop) {
    std::make_heap(list.nodes.begin(), list.nodes.end(), WorstOnTop);
  } else {
    std::make_heap(list.nodes.begin(), list.nodes.end(), FirstOnTop);
  }
  list.layout = layout;
}

}  // namespace

void ListInit(RankedList& list, std::size_t most_pops) {
  list.nodes.clear();
  list.layout = RankedLayout::kUnordered;
  list.pops_left = most_pops;
  list.count = 0;
  list.first_is_nan = false;
  list.next_sequence = 0;
  list.floor = -std::numeric_limits<double>::infinity();
}

void ListReserve(RankedList& list, std::size_t count) {
  try {
    list.nodes.reserve(std::min(count, list.pops_left == kUnlimited ? count : UnorderedRoom(list)));
  } catch (const std::bad_alloc&) {
    // Growing step by step may still fit.
  } catch (const std::length_error&) {
  }
}

InsertResult ListInsert(RankedList& list, const RankEntry& entry) {
  // A sorted list compares a new key with its first one before anything
  // else; a NaN can only be in the list as its sole entry.
  if (list.count > 0 && (std::isnan(entry.Key) || (list.count == 1 && list.first_is_nan))) {
    return InsertResult::kNotANumber;
  }
  RankedNode node{entry.Key, entry.RecordNumber, list.next_sequence};
  if (list.layout == RankedLayout::kUnordered && list.pops_left != kUnlimited) {
    // Before the first pop a limited list keeps entries unordered, up to
    // twice its limit, trimming to the limit when that is full: a new
    // entry below the floor costs one comparison, and ascending or equal
    // keys cost no heap operation each. An entry equal to the floor comes
    // first: it is the later one.
    if (list.pops_left > 0 && !(entry.Key < list.floor)) {
      if (list.nodes.size() == UnorderedRoom(list)) Trim(list);
      if (!(entry.Key < list.floor) && !Append(list, node, UnorderedRoom(list))) {
        return InsertResult::kOutOfMemory;
      }
    }
  } else if (list.nodes.size() < list.pops_left) {
    if (!Append(list, node, list.pops_left)) return InsertResult::kOutOfMemory;
  } else if (list.pops_left > 0) {
    Arrange(list, RankedLayout::kWorstOnTop);
    if (ComesFirst(node, list.nodes.front())) {
      std::pop_heap(list.nodes.begin(), list.nodes.end(), WorstOnTop);
      list.nodes.back() = node;
      std::push_heap(list.nodes.begin(), list.nodes.end(), WorstOnTop);
    }
  }
  if (list.count == 0) list.first_is_nan = std::isnan(entry.Key);
  ++list.count;
  ++list.next_sequence;
  return InsertResult::kInserted;
}

bool ListEmpty(const RankedList& list) { return list.nodes.empty(); }

bool ListPopFront(RankedList& list, RankEntry& entry) {
  if (ListEmpty(list)) return false;
  Arrange(list, RankedLayout::kFirstOnTop);
  std::pop_heap(list.nodes.begin(), list.nodes.end(), FirstOnTop);
  const RankedNode& first = list.nodes.back();
  entry.RecordNumber = first.record_number;
  entry.Key = first.key;
  list.nodes.pop_back();
  --list.count;
  if (list.pops_left != kUnlimited) --list.pops_left;
  return true;
}

void ListClear(RankedList& list) {
  list.nodes.clear();
  list.nodes.shrink_to_fit();
  list.layout = RankedLayout::kUnordered;
  list.count = 0;
  list.floor = -std::numeric_limits<double>::infinity();
}

std::vector<RankEntry> ListTakeRows(RankedList& list, std::size_t count) {
  std::vector<RankEntry> rows;
  rows.reserve(std::min(count, list.nodes.size()));
  RankEntry entry;
  while (rows.size() < count && ListPopFront(list, entry)) rows.push_back(entry);
  ListClear(list);
  return rows;
}

}  // namespace ranking
