/*
 * Each block of keys fills its own KeySummary as it is offered; WatchBlock then joins the
 * summaries in record order, carrying over only the first key and a capped count.
 */
#include "ranking/key_watch.h"

#include <algorithm>

namespace ranking {

void NoteKey(KeySummary& summary, std::int32_t record_number, double key) {
  if (summary.inserted == 0) {
    summary.first = record_number;
    summary.first_is_nan = std::isnan(key);
  } else {
    summary.second = record_number;
  }
  ++summary.inserted;
}

void OfferBlockKeys(BestEntries& best, KeySummary& summary, std::int32_t first_record,
                    const double* keys, std::size_t count, const std::uint32_t* skip,
                    std::size_t skips) {
  std::size_t begin = 0;
  // One pass more than there are skips takes the keys after the last one: count 5 with skip {1, 3}
  // offers 0, 2 and 4.
  for (std::size_t s = 0; s <= skips; ++s) {
    std::size_t end = s < skips ? skip[s] : count;
    for (std::size_t i = begin; i < end; ++i) {
      OfferKey(best, summary, first_record + static_cast<std::int32_t>(i), keys[i]);
    }
    begin = end + 1;
  }
}

std::int32_t WatchBlock(KeyWatch& watch, const KeySummary& block) {
  if (block.inserted == 0) return kNoRecord;
  std::int32_t stop = kNoRecord;
  if (watch.inserted == 0) {
    watch.first = block.first;
    watch.first_is_nan = block.first_is_nan;
    // After a NaN first key, first_nan would name that key itself, so the second is the stop; a
    // lone NaN leaves it kNoRecord.
    stop = block.first_is_nan ? block.second : block.first_nan;
  } else if (watch.first_is_nan) {
    // Only while the NaN is the sole entry; a second insert has stopped.
    stop = block.first;
  } else {
    stop = block.first_nan;
  }
  watch.inserted = std::min(2, watch.inserted + block.inserted);
  return stop;
}

}  // namespace ranking
