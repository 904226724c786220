#include "ranking/ranked_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <random>
#include <vector>

namespace ranking {
namespace {

std::vector<std::int32_t> InsertAndDrain(const std::vector<double>& keys) {
  RankedList list;
  ListInit(list);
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
      {{1, 2, 3, 4}, {3, 2, 1, 0}},
      {{HUGE_VAL, 1, -HUGE_VAL, HUGE_VAL}, {3, 0, 1, 2}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(InsertAndDrain(c.keys), c.records);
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

TEST(RankedList, MatchesTheSortedListForAnyMixOfInsertsAndPops) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    RankedList list;
    ListInit(list);
    LinkedListModel model;
    int distinct_keys = 1 + round % 6;  // few keys, so ties are common
    if (round % 5 == 4) distinct_keys = 1000;
    // Lists that grow, that stay short, and that fill up before any pop.
    unsigned pop_one_in = 2 + round % 4;
    int inserts_first = round % 7 == 0 ? 100 : 0;
    for (int step = 0; step < 600; ++step) {
      if (step < inserts_first || random() % pop_one_in != 0) {
        RankEntry entry{step, static_cast<double>(random() % distinct_keys)};
        ASSERT_EQ(ListInsert(list, entry), InsertResult::kInserted);
        model.Insert(entry);
      } else {
        RankEntry got{-1, -1}, want{-1, -1};
        ASSERT_EQ(ListPopFront(list, got), model.Pop(want));
        ASSERT_EQ(got.RecordNumber, want.RecordNumber) << "round " << round << " step " << step;
        ASSERT_EQ(got.Key, want.Key);
      }
    }
    RankEntry got, want;
    while (model.Pop(want)) {
      ASSERT_TRUE(ListPopFront(list, got));
      ASSERT_EQ(got.RecordNumber, want.RecordNumber);
    }
    EXPECT_TRUE(ListEmpty(list));
  }
}

TEST(RankedList, PopOnEmptyListChangesNothing) {
  RankedList list;
  ListInit(list);
  RankEntry entry{42, 3.5};
  EXPECT_FALSE(ListPopFront(list, entry));
  EXPECT_EQ(entry.RecordNumber, 42);
  EXPECT_EQ(entry.Key, 3.5);
  EXPECT_TRUE(ListEmpty(list));
}

TEST(RankedList, ClearEmptiesTheList) {
  RankedList list;
  ListInit(list);
  ListClear(list);
  EXPECT_TRUE(ListEmpty(list));
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(ListInsert(list, RankEntry{i, 1.0 * i}), InsertResult::kInserted);
  ListClear(list);
  EXPECT_TRUE(ListEmpty(list));
  ASSERT_EQ(ListInsert(list, RankEntry{5, 1.0}), InsertResult::kInserted);
  RankEntry entry;
  EXPECT_TRUE(ListPopFront(list, entry));
  EXPECT_EQ(entry.RecordNumber, 5);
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
  ASSERT_EQ(ListInsert(lone, RankEntry{1, 2.0}), InsertResult::kInserted);
  ASSERT_EQ(ListInsert(lone, RankEntry{2, 3.0}), InsertResult::kInserted);

  RankedList first_nan;
  ListInit(first_nan);
  ASSERT_EQ(ListInsert(first_nan, RankEntry{0, nan}), InsertResult::kInserted);
  EXPECT_EQ(ListInsert(first_nan, RankEntry{1, 5.0}), InsertResult::kNotANumber);

  RankedList later_nan;
  ListInit(later_nan);
  ASSERT_EQ(ListInsert(later_nan, RankEntry{0, 5.0}), InsertResult::kInserted);
  EXPECT_EQ(ListInsert(later_nan, RankEntry{1, -nan}), InsertResult::kNotANumber);
}

}  // namespace
}  // namespace ranking
