#ifndef MOLTNRAY_RANKING_KEY_WATCH_H_
#define MOLTNRAY_RANKING_KEY_WATCH_H_

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "ranking/best_entries.h"

// Where the ranked list would meet a NaN key, worked out in record order
// from what each block of the scan saw. A list compares a new key with its
// first entry, so a NaN key stops the run at its own record unless it is
// the first key inserted; a NaN first key stops it at the second insert.
namespace ranking {

inline constexpr std::int32_t kNoRecord = -1;

// The keys of one block (or of any run of records) that were inserted.
struct KeySummary {
  std::int32_t inserted = 0;  // counted up to 2
  std::int32_t first = kNoRecord;
  std::int32_t second = kNoRecord;
  bool first_is_nan = false;
  std::int32_t first_nan = kNoRecord;  // the first record with a NaN key
};

// The inserted keys of the scan so far, in record order.
struct KeyWatch {
  std::int32_t inserted = 0;  // counted up to 2
  std::int32_t first = kNoRecord;
  bool first_is_nan = false;
};

// The part of OfferKey for NaN keys and for the first two keys, out of line.
void NoteKey(KeySummary& summary, std::int32_t record_number, double key);

// One inserted key of a block: noted for the NaN rule and offered to the
// thread's best entries.
inline void OfferKey(BestEntries& best, KeySummary& summary, std::int32_t record_number,
                     double key) {
  if (summary.inserted < 2) [[unlikely]]
    NoteKey(summary, record_number, key);
  if (key < best.floor) [[likely]]
    return;
  if (std::isnan(key)) {
    if (summary.first_nan == kNoRecord) summary.first_nan = record_number;
    return;
  }
  BestKeep(best, RankEntry{record_number, key});
}

// Offers the keys of records first_record + i for i < count, but for the
// indexes in `skip` (increasing, `skips` of them), and notes them in
// `summary`.
void OfferBlockKeys(BestEntries& best, KeySummary& summary, std::int32_t first_record,
                    const double* keys, std::size_t count, const std::uint32_t* skip,
                    std::size_t skips);

// Takes the next block's summary, in record order; returns the record at
// which the run stops with a NaN comparison, or kNoRecord.
std::int32_t WatchBlock(KeyWatch& watch, const KeySummary& block);

// A run that did not stop inserted only one key, and it was a NaN: that
// entry is the whole table.
inline bool OnlyKeyIsNan(const KeyWatch& watch) {
  return watch.inserted == 1 && watch.first_is_nan;
}

}  // namespace ranking

#endif  // MOLTNRAY_RANKING_KEY_WATCH_H_
