#ifndef MOLTNRAY_RANKING_RANKED_LIST_H_
#define MOLTNRAY_RANKING_RANKED_LIST_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ranking/rank_entry.h"

namespace ranking {

// Entries come off largest key first and, among equal keys, the one
// inserted later first. A binary heap ordered by (key, insertion order)
// keeps that order for any mix of inserts and pops at O(log n) each. Entries
// inserted while nothing has been taken off are only appended, and made a
// heap at the first pop in O(n): the read pass inserts every user before
// the first row is taken.
struct RankedNode {
  double key;
  std::int32_t record_number;
  std::uint32_t sequence;  // insertion order: a record number fits in it
};

struct RankedList {
  std::vector<RankedNode> heap;
  std::uint32_t next_sequence = 0;
  bool ordered = false;  // `heap` is a heap, not only appended entries
};

void ListInit(RankedList& list);

// Room for `count` entries ahead of time; only a hint.
void ListReserve(RankedList& list, std::size_t count);

// Stops the run with 203 when memory runs out (nothing is inserted) and
// with 207 at the first comparison that involves a key that is not a number.
// The first entry of an empty list is compared with nothing.
void ListInsert(RankedList& list, const RankEntry& entry);

bool ListEmpty(const RankedList& list);

// Takes the first entry off; on an empty list, leaves `entry` unchanged and
// returns false.
bool ListPopFront(RankedList& list, RankEntry& entry);

void ListClear(RankedList& list);

}  // namespace ranking

#endif  // MOLTNRAY_RANKING_RANKED_LIST_H_
