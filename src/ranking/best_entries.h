#ifndef MOLTNRAY_RANKING_BEST_ENTRIES_H_
#define MOLTNRAY_RANKING_BEST_ENTRIES_H_

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "ranking/rank_entry.h"

namespace ranking {

// The best `limit` of the entries offered, in the ranked list's order:
// larger key first, and among equal keys the later record first. One scan
// thread keeps one; their merge is the table.
//
// Offers come in increasing record numbers and never with a NaN key. The
// entries are kept unordered in a buffer of fixed room; when it is full,
// std::nth_element keeps the best `limit` and their worst key becomes the
// floor, below which an offer is dropped with one comparison. An offer
// equal to the floor is kept: it is a later record than every kept one.
struct BestEntries {
  std::vector<RankEntry> kept;  // never grows past its reserved room
  std::size_t limit = 0;
  double floor = -std::numeric_limits<double>::infinity();
};

// True when `a` comes before `b` in the table.
inline bool ComesBefore(const RankEntry& a, const RankEntry& b) {
  if (a.Key != b.Key) return a.Key > b.Key;
  return a.RecordNumber > b.RecordNumber;
}

// The entries a BestEntries of `limit` holds at most.
std::size_t BestRoom(std::size_t limit);

// Empties `best` and reserves its room; throws std::bad_alloc.
void BestInit(BestEntries& best, std::size_t limit);

// The part of an offer that keeps it, out of line.
void BestKeep(BestEntries& best, const RankEntry& entry);

inline void BestOffer(BestEntries& best, std::int32_t record_number, double key) {
  if (key < best.floor) [[likely]]
    return;
  BestKeep(best, RankEntry{record_number, key});
}

// Adds the entries of `from` (any records) to `into`; `from` is left with
// at most its limit.
void BestMerge(BestEntries& into, BestEntries& from);

// The kept entries in table order, at most the limit; `best` is left
// empty, with no room.
std::vector<RankEntry> BestRows(BestEntries& best);

}  // namespace ranking

#endif  // MOLTNRAY_RANKING_BEST_ENTRIES_H_
