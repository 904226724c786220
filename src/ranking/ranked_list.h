#ifndef MOLTNRAY_RANKING_RANKED_LIST_H_
#define MOLTNRAY_RANKING_RANKED_LIST_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ranking/rank_entry.h"

namespace ranking {

// Entries come off largest key first and, among equal keys, the one
// inserted later first, for any mix of inserts and pops.
//
// The few entries that come off first are kept apart in `best`, sorted so
// that its last entry comes off first; most inserts cost one comparison
// with its first entry. All other entries are appended to `rest` unordered.
// Only when `best` runs dry is `rest` made a heap (in O(n)), and from then
// on it works as an ordinary binary heap until it is empty. Filling the list
// with n entries and taking k off costs O(n + k log n).
struct RankedNode {
  double key;
  std::int32_t record_number;
  std::uint32_t sequence;  // insertion order: a record number fits in it
};

struct RankedList {
  std::vector<RankedNode> best;  // from best_begin on; each comes off before any of `rest`
  std::size_t best_begin = 0;
  std::vector<RankedNode> rest;
  bool rest_is_heap = false;  // then there are no best
  std::uint32_t next_sequence = 0;
};

void ListInit(RankedList& list);

// Room for `count` entries ahead of time; only a hint.
void ListReserve(RankedList& list, std::size_t count);

// kOutOfMemory when memory runs out (nothing is inserted); kNotANumber at
// the first comparison that involves a key that is not a number.
// The first entry of an empty list is compared with nothing.
enum class InsertResult { kInserted, kOutOfMemory, kNotANumber };

[[nodiscard]] InsertResult ListInsert(RankedList& list, const RankEntry& entry);

bool ListEmpty(const RankedList& list);

// Takes the first entry off; on an empty list, leaves `entry` unchanged and
// returns false.
bool ListPopFront(RankedList& list, RankEntry& entry);

void ListClear(RankedList& list);

}  // namespace ranking

#endif  // MOLTNRAY_RANKING_RANKED_LIST_H_
