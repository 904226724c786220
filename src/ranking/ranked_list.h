#ifndef MOLTNRAY_RANKING_RANKED_LIST_H_
#define MOLTNRAY_RANKING_RANKED_LIST_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "ranking/rank_entry.h"

namespace ranking {

// Entries come off largest key first and, among equal keys, the one
// inserted later first, for any mix of inserts and pops.
//
// A list may be told how many pops it will have to answer. It then keeps
// only the entries that can still come off within that many pops. Until
// the first pop it appends them unordered, up to twice the limit (at least
// 64 more), and then keeps the limit's best with std::nth_element; a new
// entry whose key is below the worst of those costs one comparison. From
// the first pop on it keeps them as a heap: with the first on top while
// entries are taken off, with the worst on top (a new entry replacing it)
// once it is full again. Each change between the layouts costs O(kept), so
// n inserts then k pops cost O(n + k log n), and O(n + limit log limit)
// under a limit, whatever the order of the keys.
struct RankedNode {
  double key;
  std::int32_t record_number;
  std::uint32_t sequence;  // insertion order: a record number fits in it
};

enum class RankedLayout : std::uint8_t { kUnordered, kWorstOnTop, kFirstOnTop };

inline constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

struct RankedList {
  std::vector<RankedNode> nodes;  // the kept entries, at most `pops_left`
  RankedLayout layout = RankedLayout::kUnordered;
  std::size_t pops_left = kUnlimited;
  // Entries inserted and not taken off, kept or not.
  std::size_t count = 0;
  // The key of the entry inserted while `count` was 0 was not a number; it
  // matters only while that entry is the sole one.
  bool first_is_nan = false;
  std::uint32_t next_sequence = 0;
  // Under a limit and before the first pop: entries with a smaller key
  // cannot come off within the limit.
  double floor = -std::numeric_limits<double>::infinity();
};

enum class InsertResult {
  kInserted,
  kOutOfMemory,  // nothing is inserted
  kNotANumber,   // a key that is not a number would be compared; nothing is inserted
};

// Empties the list; it will answer at most `most_pops` pops, each exactly
// as a list without a limit would.
void ListInit(RankedList& list, std::size_t most_pops = kUnlimited);

// Room for `count` entries ahead of time (no more than the limit); only a hint.
void ListReserve(RankedList& list, std::size_t count);

// A new entry is compared with the first one of the list, as in a sorted
// linked list; a NaN on either side of that comparison is kNotANumber. The
// first entry of an empty list (counting entries not kept under a limit) is
// compared with nothing, so a NaN key is taken only there.
[[nodiscard]] InsertResult ListInsert(RankedList& list, const RankEntry& entry);

// True when a pop would return false: nothing is left, or the limit of pops
// is used up.
bool ListEmpty(const RankedList& list);

// Takes the first entry off; when ListEmpty, leaves `entry` and the list
// unchanged and returns false.
bool ListPopFront(RankedList& list, RankEntry& entry);

// Takes every entry off and gives back their memory; the pops left stay.
void ListClear(RankedList& list);

// Takes up to `count` entries off, first first, then clears the list.
std::vector<RankEntry> ListTakeRows(RankedList& list, std::size_t count);

}  // namespace ranking

#endif  // MOLTNRAY_RANKING_RANKED_LIST_H_
