#include "ranking/ranked_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <random>
#include <vector>

namespace ranking {
namespace {

std::vector<std::int32_t> InsertAndDrain(const std::vector<double>& keys, std::size_t limit) {
  RankedList list;
  ListInit(list, limit);
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(ListInsert(list, RankEntry{static_cast<std::int32_t>(i), keys[i]}),
              InsertResult::kInserted);
  }
  std::vector<std::int32_t> order;
  RankEntry entry;
  while (ListPopFront(list, entry)) order.push_back(entry.RecordNumber);
  return order;
}

TEST(RankedList, LargestKeyFirstAndLaterEntryFirstAmongEquals) {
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
      {{1, 2, 3, 4}, {3, 2, 1, 0}},
      {{HUGE_VAL, 1, -HUGE_VAL, HUGE_VAL}, {3, 0, 1, 2}},
      {{}, {}},
  };
  // Under a limit, the list gives the first entries of the same order.
  for (const auto& c : cases) {
    for (std::size_t limit : {kUnlimited, std::size_t{0}, std::size_t{1}, std::size_t{2}}) {
      std::vector<std::int32_t> first(c.records.begin(),
                                      c.records.begin() + std::min(limit, c.records.size()));
      EXPECT_EQ(InsertAndDrain(c.keys, limit), first) << "limit " << limit;
    }
  }
}

// The order of a sorted singly linked list where a new entry goes in front
// of the first entry whose key is not greater than its own.
struct LinkedListModel {
  std::list<RankEntry> entries;
  void Insert(const RankEntry& entry) {
    auto at = entries.begin();
    while (at != entries.end() && at->Key > entry.Key) ++at;
    entries.insert(at, entry);
  }
  bool Pop(RankEntry& entry) {
    if (entries.empty()) return false;
    entry = entries.front();
    entries.pop_front();
    return true;
  }
};

// Beside the model run a list without a limit and one with a random limit:
// the first gives every pop as the model does, the second its first pops
// and then nothing, never holding more than about twice its limit.
TEST(RankedList, MatchesTheSortedListForAnyMixOfInsertsAndPops) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    RankedList list, limited;
    ListInit(list);
    const std::size_t limit = random() % 200;
    ListInit(limited, limit);
    std::size_t limited_pops = 0;
    LinkedListModel model;
    int distinct_keys = 1 + round % 6;  // few keys, so ties are common
    if (round % 5 == 4) distinct_keys = 1000;
    // Lists that grow, that stay short, and that fill up before any pop.
    unsigned pop_one_in = 2 + round % 4;
    int inserts_first = round % 7 == 0 ? 100 : 0;
    auto pop_and_compare = [&](int step) {
      RankEntry want{-1, -1};
      bool popped = model.Pop(want);
      RankEntry got{-1, -1};
      ASSERT_EQ(ListPopFront(list, got), popped);
      ASSERT_EQ(got.RecordNumber, want.RecordNumber) << "round " << round << " step " << step;
      ASSERT_EQ(got.Key, want.Key);
      RankEntry got_limited{-1, -1};
      bool answered = popped && limited_pops < limit;
      ASSERT_EQ(ListPopFront(limited, got_limited), answered)
          << "round " << round << " step " << step << " limit " << limit;
      if (!answered) return;
      ++limited_pops;
      ASSERT_EQ(got_limited.RecordNumber, want.RecordNumber)
          << "round " << round << " step " << step << " limit " << limit;
    };
    for (int step = 0; step < 600; ++step) {
      if (step < inserts_first || random() % pop_one_in != 0) {
        RankEntry entry{step, static_cast<double>(random() % distinct_keys)};
        ASSERT_EQ(ListInsert(list, entry), InsertResult::kInserted);
        ASSERT_EQ(ListInsert(limited, entry), InsertResult::kInserted);
        model.Insert(entry);
      } else {
        pop_and_compare(step);
      }
      // Bounded by the limit, however many are inserted: twice it, and a
      // few more for a small one.
      ASSERT_LE(limited.nodes.capacity(), 2 * limit + 64);
    }
    while (!model.entries.empty()) pop_and_compare(600);
    EXPECT_TRUE(ListEmpty(list));
    EXPECT_TRUE(ListEmpty(limited));
  }
}

TEST(RankedList, PopOnEmptyListChangesNothing) {
  for (std::size_t limit : {kUnlimited, std::size_t{0}, std::size_t{1}}) {
    RankedList list;
    ListInit(list, limit);
    RankEntry entry{42, 3.5};
    EXPECT_FALSE(ListPopFront(list, entry));
    EXPECT_EQ(entry.RecordNumber, 42);
    EXPECT_EQ(entry.Key, 3.5);
    EXPECT_TRUE(ListEmpty(list));
  }
}

TEST(RankedList, ClearEmptiesTheList) {
  RankedList list;
  ListInit(list);
  ListClear(list);
  EXPECT_TRUE(ListEmpty(list));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(ListInsert(list, RankEntry{i, 1.0 * i}), InsertResult::kInserted);
  }
  ListClear(list);
  EXPECT_TRUE(ListEmpty(list));
  EXPECT_EQ(ListInsert(list, RankEntry{5, 1.0}), InsertResult::kInserted);
  RankEntry entry;
  EXPECT_TRUE(ListPopFront(list, entry));
  EXPECT_EQ(entry.RecordNumber, 5);
}

TEST(RankedList, ReserveStaysWithinTheLimit) {
  RankedList list;
  ListInit(list, 10);
  ListReserve(list, 1000000);
  EXPECT_LE(list.nodes.capacity(), 2 * 10u + 64);
}

TEST(RankedList, NotANumberStopsAtItsFirstComparison) {
  const double nan = std::nan("");
  // Alone in the list it is compared with nothing.
  RankedList lone;
  ListInit(lone);
  ASSERT_EQ(ListInsert(lone, RankEntry{0, nan}), InsertResult::kInserted);
  RankEntry entry;
  ASSERT_TRUE(ListPopFront(lone, entry));
  EXPECT_TRUE(std::isnan(entry.Key));
  // Once taken off, the list takes entries again.
  EXPECT_EQ(ListInsert(lone, RankEntry{1, 2.0}), InsertResult::kInserted);
  EXPECT_EQ(ListInsert(lone, RankEntry{2, 3.0}), InsertResult::kInserted);

  // Entries that a limit does not keep still count: the full list is what
  // is compared with.
  const struct {
    std::size_t limit;
    std::vector<double> keys;  // all but the last are inserted
    int pops;                  // then popped
    InsertResult last;
  } cases[] = {
      {kUnlimited, {nan, 5.0}, 0, InsertResult::kNotANumber},
      {kUnlimited, {5.0, -nan}, 0, InsertResult::kNotANumber},
      {kUnlimited, {nan, nan}, 0, InsertResult::kNotANumber},
      {kUnlimited, {5.0, nan}, 1, InsertResult::kInserted},
      {0, {nan}, 0, InsertResult::kInserted},
      {0, {nan, 5.0}, 0, InsertResult::kNotANumber},
      {0, {5.0, nan}, 0, InsertResult::kNotANumber},
      {0, {5.0, nan}, 1, InsertResult::kNotANumber},  // the pop is past the limit
      {1, {5.0, nan}, 1, InsertResult::kInserted},
      {1, {5.0, 3.0, nan}, 1, InsertResult::kNotANumber},
      {1, {3.0, 5.0, nan}, 1, InsertResult::kNotANumber},
      {1, {nan, nan}, 1, InsertResult::kInserted},
  };
  for (std::size_t n = 0; n < std::size(cases); ++n) {
    const auto& c = cases[n];
    RankedList list;
    ListInit(list, c.limit);
    for (std::size_t i = 0; i + 1 < c.keys.size(); ++i) {
      ASSERT_EQ(ListInsert(list, RankEntry{static_cast<std::int32_t>(i), c.keys[i]}),
                InsertResult::kInserted);
    }
    for (int i = 0; i < c.pops; ++i) ListPopFront(list, entry);
    EXPECT_EQ(ListInsert(list, RankEntry{9, c.keys.back()}), c.last) << "case " << n;
  }

  // A refused entry is not in the list.
  RankedList refused;
  ListInit(refused);
  ASSERT_EQ(ListInsert(refused, RankEntry{0, 5.0}), InsertResult::kInserted);
  ASSERT_EQ(ListInsert(refused, RankEntry{1, nan}), InsertResult::kNotANumber);
  ASSERT_TRUE(ListPopFront(refused, entry));
  EXPECT_EQ(entry.RecordNumber, 0);
  EXPECT_FALSE(ListPopFront(refused, entry));
}

}  // namespace
}  // namespace ranking
