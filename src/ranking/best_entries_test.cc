// The scan's per-thread best entries and NaN watch against the ranked list
// that the single-thread pass uses: the same table and the same stop, for
// keys split over threads and blocks in every way.
#include "ranking/best_entries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ranking/key_watch.h"
#include "ranking/ranked_list.h"

namespace ranking {
namespace {

// The table and the NaN stop of the ranked list for `keys`, one per record.
struct Reference {
  std::vector<RankEntry> rows;
  std::int32_t nan_stop = kNoRecord;
};

Reference ByRankedList(const std::vector<double>& keys, std::size_t limit) {
  Reference reference;
  RankedList list;
  ListInit(list, limit);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (ListInsert(list, {static_cast<std::int32_t>(i), keys[i]}) == InsertResult::kNotANumber) {
      reference.nan_stop = static_cast<std::int32_t>(i);
      return reference;
    }
  }
  reference.rows = ListTakeRows(list, limit);
  return reference;
}

// The scan's way: blocks of `block` records dealt to `threads` threads in
// turn, each block summarised and watched in record order.
Reference ByScan(const std::vector<double>& keys, std::size_t limit, std::size_t threads,
                 std::size_t block) {
  Reference result;
  std::vector<BestEntries> best(threads);
  for (BestEntries& entries : best) BestInit(entries, limit);
  KeyWatch watch;
  for (std::size_t first = 0, b = 0; first < keys.size(); first += block, ++b) {
    std::size_t count = std::min(block, keys.size() - first);
    KeySummary summary;
    OfferBlockKeys(best[b % threads], summary, static_cast<std::int32_t>(first),
                   keys.data() + first, count, nullptr, 0);
    result.nan_stop = WatchBlock(watch, summary);
    if (result.nan_stop != kNoRecord) return result;
  }
  if (OnlyKeyIsNan(watch)) {
    if (limit > 0) result.rows.push_back({watch.first, NAN});
    return result;
  }
  for (std::size_t t = 1; t < threads; ++t) BestMerge(best[0], best[t]);
  result.rows = BestRows(best[0]);
  return result;
}

void ExpectSame(const Reference& scan, const Reference& list) {
  EXPECT_EQ(scan.nan_stop, list.nan_stop);
  ASSERT_EQ(scan.rows.size(), list.rows.size());
  for (std::size_t i = 0; i < list.rows.size(); ++i) {
    EXPECT_EQ(scan.rows[i].RecordNumber, list.rows[i].RecordNumber) << "row " << i;
  }
}

TEST(BestEntries, SameTableAsTheRankedListForEveryKeyOrder) {
  std::mt19937 random(7);
  for (int order = 0; order < 5; ++order) {
    std::vector<double> keys(5000);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      double n = static_cast<double>(i);
      switch (order) {
        case 0:
          keys[i] = static_cast<double>(random() % 100000);
          break;
        case 1:
          keys[i] = n;
          break;
        case 2:
          keys[i] = -n;
          break;
        case 3:
          keys[i] = 5.0;
          break;
        default:
          keys[i] = random() % 3 == 0 ? -0.0 : (random() % 2 ? INFINITY : 0.0);
          break;
      }
    }
    for (std::size_t limit : {0u, 1u, 10u, 1500u, 65535u}) {
      for (std::size_t threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message()
                     << "order " << order << ", limit " << limit << ", " << threads << " threads");
        ExpectSame(ByScan(keys, limit, threads, 37), ByRankedList(keys, limit));
      }
    }
  }
}

TEST(KeyWatch, StopsWhereTheRankedListMeetsANaN) {
  const double nan = std::nan("");
  const std::vector<std::vector<double>> boards = {
      {nan},                // alone: shown
      {nan, 1},             // first: the second insert stops
      {1, 2, nan, 3, nan},  // later: at its own record
      {nan, nan},
      {1, 2, 3, 4, 5, 6, 7, nan},
  };
  for (const std::vector<double>& keys : boards) {
    for (std::size_t block : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(testing::Message() << keys.size() << " keys, blocks of " << block);
      ExpectSame(ByScan(keys, 10, 2, block), ByRankedList(keys, 10));
    }
  }
}

}  // namespace
}  // namespace ranking
