// The top table against the host's sorted linked list, written out here:
// the same rows and the same stop on a NaN key, for keys dealt out to
// threads and blocks in every way.
#include "ranking/top_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <list>
#include <random>
#include <vector>

namespace ranking {
namespace {

struct Outcome {
  std::vector<std::int32_t> records;  // the rows' records, first first
  std::int32_t nan_stop = kNoRecord;
};

// A new entry goes in front of the first entry whose key is not greater
// than its own; comparing with a NaN, on either side, stops the run.
Outcome ByLinkedList(const std::vector<double>& keys, std::size_t limit) {
  Outcome outcome;
  std::list<RankEntry> entries;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (!entries.empty() && (std::isnan(keys[i]) || std::isnan(entries.front().Key))) {
      outcome.nan_stop = static_cast<std::int32_t>(i);
      return outcome;
    }
    auto at = entries.begin();
    while (at != entries.end() && at->Key > keys[i]) ++at;
    entries.insert(at, RankEntry{static_cast<std::int32_t>(i), keys[i]});
  }
  for (const RankEntry& entry : entries) {
    if (outcome.records.size() == limit) break;
    outcome.records.push_back(entry.RecordNumber);
  }
  return outcome;
}

// Blocks of `block` records dealt to `threads` tables in turn, each
// block's summary watched in record order, as the read pass does. The
// tables are made for the first `made_for` records; the blocks past them,
// records added to users.dat meanwhile, go to the first table, which grows
// its room for them first. No insert grows a table.
Outcome ByTopTables(const std::vector<double>& keys, std::size_t limit, std::size_t threads,
                    std::size_t block,
                    std::size_t made_for = std::numeric_limits<std::size_t>::max()) {
  Outcome outcome;
  std::vector<TopTable> tables(threads);
  for (TopTable& table : tables) TableInit(table, limit, made_for);
  KeyWatch watch;
  for (std::size_t first = 0, b = 0; first < keys.size(); first += block, ++b) {
    std::size_t count = std::min(block, keys.size() - first);
    KeySummary summary;
    TopTable& table = first + count > made_for ? tables[0] : tables[b % threads];
    if (first + count > made_for) TableGrowRoom(table, first + count - std::max(first, made_for));
    const std::size_t room = table.kept.capacity();
    EXPECT_LE(room, TableRoom(limit));
    TableInsertBlock(table, summary, static_cast<std::int32_t>(first), keys.data() + first, count,
                     nullptr, 0);
    EXPECT_EQ(table.kept.capacity(), room) << "an insert grew the table";
    outcome.nan_stop = WatchBlock(watch, summary);
    if (outcome.nan_stop != kNoRecord) return outcome;
  }
  for (std::size_t t = 1; t < threads; ++t) TableMerge(tables[0], tables[t]);
  for (const RankEntry& row : TableTakeRows(tables[0], watch)) {
    outcome.records.push_back(row.RecordNumber);
  }
  return outcome;
}

void ExpectSame(const Outcome& tables, const Outcome& list) {
  EXPECT_EQ(tables.nan_stop, list.nan_stop);
  EXPECT_EQ(tables.records, list.records);
}

TEST(TopTable, LargestKeyFirstAndTheLaterRecordFirstAmongEquals) {
  const struct {
    std::vector<double> keys;
    std::vector<std::int32_t> records;
  } cases[] = {
      {{5, 9, 7}, {1, 2, 0}},
      {{4, 4, 4}, {2, 1, 0}},
      {{8, 3, 8}, {2, 0, 1}},
      {{0, 0, 0, 0}, {3, 2, 1, 0}},
      {{-0.0, 0.0, -1}, {1, 0, 2}},
      {{0.0, -0.0, 1}, {2, 1, 0}},
      {{HUGE_VAL, 1, -HUGE_VAL, HUGE_VAL}, {3, 0, 1, 2}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    for (std::size_t limit : {0u, 1u, 2u, 10u}) {
      std::vector<std::int32_t> first(c.records.begin(),
                                      c.records.begin() + std::min(limit, c.records.size()));
      EXPECT_EQ(ByTopTables(c.keys, limit, 1, 1000).records, first) << "limit " << limit;
      EXPECT_EQ(ByTopTables(c.keys, limit, 2, 1).records, first) << "limit " << limit;
    }
  }
}

TEST(TopTable, SameRowsAsTheLinkedListForEveryKeyOrder) {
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
    // Past the room of one table (a limit plus 1024) the floor and the
    // trims come into play.
    for (std::size_t limit : {0u, 1u, 10u, 1500u, 65535u}) {
      Outcome list = ByLinkedList(keys, limit);
      for (std::size_t threads : {1u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message()
                     << "order " << order << ", limit " << limit << ", " << threads << " threads");
        ExpectSame(ByTopTables(keys, limit, threads, 37), list);
      }
    }
  }
}

// Tables made for fewer records than they may hold rows (a small board),
// and grown as records come that were not counted at the start: the same
// rows as tables made with their whole room.
TEST(TopTable, ATableMadeForFewRecordsGrowsAsTheyComeWithTheSameRows) {
  std::mt19937 random(11);
  std::vector<double> keys(5000);
  for (double& key : keys) key = static_cast<double>(random() % 3000);
  for (std::size_t limit : {0u, 1u, 10u, 1500u, 65535u}) {
    Outcome list = ByLinkedList(keys, limit);
    for (std::size_t made_for : {0u, 1u, 100u, 4000u, 5000u}) {
      for (std::size_t threads : {1u, 3u}) {
        SCOPED_TRACE(testing::Message() << "limit " << limit << ", made for " << made_for << ", "
                                        << threads << " threads");
        ExpectSame(ByTopTables(keys, limit, threads, 37, made_for), list);
      }
    }
  }
  // A small board's table is as small as the board.
  TopTable table;
  TableInit(table, 65535, 50);
  EXPECT_LT(table.kept.capacity(), 1024u);
  TableGrowRoom(table, 1000000);
  EXPECT_EQ(table.kept.capacity(), TableRoom(65535));
}

TEST(TopTable, ANaNKeyStopsWhereTheLinkedListComparesIt) {
  const double nan = std::nan("");
  const std::vector<std::vector<double>> boards = {
      {nan},                // alone: it is the whole table
      {nan, 1},             // first: the second insert stops
      {1, nan},             // later: at its own record
      {1, 2, nan, 3, nan},  // the first of them
      {nan, nan},
      {-nan, 5},
      {1, 2, 3, 4, 5, 6, 7, nan},
  };
  for (const std::vector<double>& keys : boards) {
    for (std::size_t limit : {0u, 1u, 10u}) {
      Outcome list = ByLinkedList(keys, limit);
      for (std::size_t block : {1u, 2u, 3u, 8u}) {
        SCOPED_TRACE(testing::Message()
                     << keys.size() << " keys, limit " << limit << ", blocks of " << block);
        ExpectSame(ByTopTables(keys, limit, 2, block), list);
      }
    }
  }
  // The lone NaN row keeps its key.
  TopTable table;
  TableInit(table, 5);
  KeySummary summary;
  TableInsert(table, summary, 3, nan);
  KeyWatch watch;
  ASSERT_EQ(WatchBlock(watch, summary), kNoRecord);
  std::vector<RankEntry> rows = TableTakeRows(table, watch);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].RecordNumber, 3);
  EXPECT_TRUE(std::isnan(rows[0].Key));
}

TEST(TopTable, SkippedRecordsAreNeitherRankedNorCountedForTheNaNRule) {
  const double nan = std::nan("");
  // Records 1 and 3 skipped (excluded users).
  const std::uint32_t skip[] = {1, 3};
  const struct {
    std::vector<double> keys;
    std::vector<std::int32_t> records;
    std::int32_t nan_stop;
  } cases[] = {
      {{4, 9, 5, 9, 1}, {2, 0, 4}, kNoRecord},
      {{nan, 1, 2, 3, 4}, {}, 2},  // the NaN first, the second insert is record 2
      {{1, nan, 2, nan, 3}, {4, 2, 0}, kNoRecord},
      {{1, 2, 3, 4, nan}, {}, 4},
  };
  for (const auto& c : cases) {
    TopTable table;
    TableInit(table, 10);
    KeySummary summary;
    TableInsertBlock(table, summary, 0, c.keys.data(), c.keys.size(), skip, 2);
    KeyWatch watch;
    EXPECT_EQ(WatchBlock(watch, summary), c.nan_stop);
    if (c.nan_stop != kNoRecord) continue;
    std::vector<std::int32_t> records;
    for (const RankEntry& row : TableTakeRows(table, watch)) records.push_back(row.RecordNumber);
    EXPECT_EQ(records, c.records);
  }
}

}  // namespace
}  // namespace ranking
