#include "history/kept_baselines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "period/period_start.h"
#include "support/local_zone.h"

namespace history {
namespace {

using host::ListPeriod;
using host::PeriodKind;
using period::Coverage;
using period::KeptBaselines;
using period::PeriodSpan;
using period::SpanOf;
using period::WeekStart;

constexpr PeriodKind kDay = PeriodKind::kDay;
constexpr PeriodKind kWeek = PeriodKind::kWeek;
constexpr PeriodKind kMonth = PeriodKind::kMonth;
constexpr PeriodKind kYear = PeriodKind::kYear;
constexpr WeekStart kMon = WeekStart::kMonday;
constexpr WeekStart kSun = WeekStart::kSunday;

// Every history a kind can have, with every drop and take a run can make
// of it: what the history keeps after the run.
TEST(Baselines, WhatARunKeeps) {
  constexpr KeptFrom kNone = KeptFrom::kNone;
  constexpr KeptFrom kNow = KeptFrom::kTakenNow;
  constexpr KeptFrom kCurrent = KeptFrom::kCurrent;
  constexpr KeptFrom kPrevious = KeptFrom::kPrevious;
  const struct {
    KindRun run;
    KindAfter after;
  } cases[] = {
      {{false, false, false, false, false}, {kNone, kNone}},
      {{false, false, false, false, true}, {kNow, kNone}},  // the first run
      {{true, false, false, false, false}, {kCurrent, kNone}},
      {{true, false, false, false, true}, {kNow, kCurrent}},
      {{true, true, false, false, false}, {kCurrent, kPrevious}},
      // The one before the current one is not kept.
      {{true, true, false, false, true}, {kNow, kCurrent}},
      // Dropped: a previous one left alone is the current one.
      {{true, true, true, false, false}, {kPrevious, kNone}},
      {{true, true, false, true, false}, {kCurrent, kNone}},
      {{true, true, true, true, false}, {kNone, kNone}},
      {{true, false, true, false, false}, {kNone, kNone}},
      // Dropped, then a new one taken from what is left.
      {{true, true, true, false, true}, {kNow, kPrevious}},
      {{true, true, true, true, true}, {kNow, kNone}},
      {{true, true, false, true, true}, {kNow, kCurrent}},
  };
  for (const auto& c : cases) {
    const KindRun& r = c.run;
    EXPECT_EQ(BaselinesAfter(r), c.after)
        << r.has_current << r.has_previous << r.drops_current << r.drops_previous << r.takes;
  }
}

// The directory after a run: the old entries moved to their new places,
// the one taken now where the rule names it.
TEST(Baselines, TheDirectoryAfterARun) {
  HistoryHeader header;
  BaselineInfo week{kWeek, false, 300, 2, 0, 7, {}, {}, {}};
  BaselineInfo last_week{kWeek, true, 200, 1, 0, 9, {}, {}, {}};
  header.baselines = {week, last_week};
  BaselineInfo now{kWeek, false, 400, 3, 0, 11, {}, {}, {}};
  std::vector<KeptBaseline> kept;
  AppendKept(header, kWeek, KindAfter{KeptFrom::kTakenNow, KeptFrom::kCurrent}, now, &kept);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].old, nullptr);
  EXPECT_EQ(kept[0].info.taken_at, 400);
  EXPECT_FALSE(kept[0].info.previous);
  EXPECT_EQ(kept[1].old, &header.baselines[0]);
  EXPECT_EQ(kept[1].info.taken_at, 300);
  EXPECT_TRUE(kept[1].info.previous);
  kept.clear();
  AppendKept(header, kWeek, KindAfter{KeptFrom::kPrevious, KeptFrom::kNone}, {}, &kept);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].old, &header.baselines[1]);
  EXPECT_EQ(kept[0].info.taken_at, 200);
  EXPECT_FALSE(kept[0].info.previous);
  kept.clear();
  // Kept as they were: the same entries.
  AppendKept(header, kWeek, KindAfter{KeptFrom::kCurrent, KeptFrom::kPrevious}, {}, &kept);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].old, &header.baselines[0]);
  EXPECT_FALSE(kept[0].info.previous);
  EXPECT_EQ(kept[1].old, &header.baselines[1]);
  EXPECT_TRUE(kept[1].info.previous);
  EXPECT_EQ(kept[1].info.checksum, 9u);
}

// One run a day at 04:30 UTC, from Tue 1 Dec 2026 to Fri 1 Jan 2027; the
// history starts empty.
constexpr std::int64_t kFirstRun = 1796099400;  // Tue 1 Dec 2026 04:30 UTC
constexpr int kRuns = 32;
std::int64_t RunTime(int day) { return kFirstRun + (day - 1) * std::int64_t{86400}; }

TEST(Baselines, DailyRunsThroughAMonth) {
  const LocalZone zone("UTC0");
  const struct {
    PeriodKind kind;
    WeekStart week_start;
    std::set<int> taking;  // the days of December whose runs take one (32: 1 Jan)
  } cases[] = {
      {kDay, kMon, {}},  // every run: filled below
      {kWeek, kMon, {1, 7, 14, 21, 28}},
      {kWeek, kSun, {1, 6, 13, 20, 27}},
      {kMonth, kMon, {1, 32}},
      {kYear, kMon, {1, 32}},
  };
  for (const auto& c : cases) {
    std::set<int> taking = c.taking;
    if (c.kind == kDay) {
      for (int day = 1; day <= kRuns; ++day) taking.insert(day);
    }
    KeptBaselines kept;
    for (int day = 1; day <= kRuns; ++day) {
      const std::int64_t now = RunTime(day);
      const bool takes = taking.count(day) != 0;
      const std::string what = std::string(host::PeriodKindWord(c.kind)) +
                               (c.week_start == kSun ? " from Sunday" : "") + ", run of day " +
                               std::to_string(day);
      ASSERT_EQ(TakesBaseline(c.kind, kept, now, c.week_start), takes) << what;
      const KeptBaselines after = KeptAfter(c.kind, kept, now, c.week_start);
      if (takes) {
        EXPECT_EQ(after, (KeptBaselines{now, kept.current})) << what;
      } else {
        EXPECT_EQ(after, kept) << what;
      }
      EXPECT_EQ(SpanOf(ListPeriod{c.kind, false}, after, now, c.week_start),
                (PeriodSpan{Coverage::kUnderWay, *after.current, 0}))
          << what;
      // Runs every day: the last period is complete once a second one began.
      const PeriodSpan last = SpanOf(ListPeriod{c.kind, true}, after, now, c.week_start);
      if (!after.previous) {
        EXPECT_EQ(last, (PeriodSpan{Coverage::kNotCompleteYet, *after.current, 0})) << what;
      } else {
        EXPECT_EQ(last, (PeriodSpan{Coverage::kComplete, *after.previous, *after.current})) << what;
      }
      kept = after;
    }
  }
}

TEST(Baselines, WeekListsOfOneMonth) {
  const LocalZone zone("UTC0");
  KeptBaselines kept;
  for (int day = 1; day <= 15; ++day) kept = KeptAfter(kWeek, kept, RunTime(day), kMon);
  // Mon 14 Dec 04:30 took this week's; Mon 7 Dec 04:30 last week's.
  EXPECT_EQ(kept, (KeptBaselines{RunTime(14), RunTime(7)}));
  EXPECT_EQ(SpanOf(ListPeriod{kWeek, false}, kept, RunTime(15), kMon),
            (PeriodSpan{Coverage::kUnderWay, 1797222600, 0}));  // Mon 14 Dec 04:30
  EXPECT_EQ(SpanOf(ListPeriod{kWeek, true}, kept, RunTime(15), kMon),
            (PeriodSpan{Coverage::kComplete, 1796617800, 1797222600}));  // 7 Dec to 14 Dec
  // Last week began with the first run ever, on Tue 1 Dec: a list of it
  // runs from that run's baseline.
  kept = {};
  for (int day = 1; day <= 8; ++day) kept = KeptAfter(kWeek, kept, RunTime(day), kMon);
  EXPECT_EQ(SpanOf(ListPeriod{kWeek, true}, kept, RunTime(8), kMon),
            (PeriodSpan{Coverage::kComplete, 1796099400, 1796617800}));  // 1 Dec to 7 Dec
}

TEST(Baselines, TheFirstRunEver) {
  const LocalZone zone("UTC0");
  const std::int64_t now = 1797222600;  // Mon 14 Dec 2026 04:30
  for (PeriodKind kind : host::kEveryPeriodKind) {
    const std::string what(host::PeriodKindWord(kind));
    EXPECT_TRUE(TakesBaseline(kind, {}, now, kMon)) << what;
    const KeptBaselines after = KeptAfter(kind, {}, now, kMon);
    EXPECT_EQ(after, (KeptBaselines{now, std::nullopt})) << what;
    EXPECT_EQ(SpanOf(ListPeriod{kind, false}, after, now, kMon),
              (PeriodSpan{Coverage::kUnderWay, now, 0}))
        << what;
    EXPECT_EQ(SpanOf(ListPeriod{kind, true}, after, now, kMon),
              (PeriodSpan{Coverage::kNotCompleteYet, now, 0}))
        << what;
  }
  // A history with no baseline of the kind at all has no last period.
  EXPECT_EQ(SpanOf(ListPeriod{kWeek, true}, {}, now, kMon),
            (PeriodSpan{Coverage::kNotCompleteYet, 0, 0}));
}

TEST(Baselines, AGapWithoutRuns) {
  const LocalZone zone("UTC0");
  const struct {
    const char* what;
    PeriodKind kind;
    KeptBaselines kept;
    std::int64_t now;
    PeriodSpan last;
  } cases[] = {
      // Runs on Mon 7 Dec and Mon 14 Dec 04:30, then none until Tue 29
      // Dec 04:30: last week (from Mon 21 Dec) had no run at its start.
      {"two weeks without a run",
       kWeek,
       {1797222600, 1796617800},
       1798518600,
       {Coverage::kNoRunAtStart, 1798518600, 0}},
      // A run on Mon 14 Dec, then Tue 22 Dec 04:30: last week had its run.
      {"a week without a run",
       kWeek,
       {1797222600, 1796617800},
       1797913800,
       {Coverage::kComplete, 1797222600, 1797913800}},
      // Runs on 1 Oct and 1 Nov 04:30, then none until Sat 2 Jan 2027
      // 04:30: December had no run at its start.
      {"a month without a run",
       kMonth,
       {1793507400, 1790829000},
       1798864200,
       {Coverage::kNoRunAtStart, 1798864200, 0}},
      // Runs on Sun 20 Dec 12:00 and Mon 21 Dec 23:59:59, then Wed 23 Dec
      // 00:00:00.
      {"a day without a run",
       kDay,
       {1797897599, 1797768000},
       1797984000,
       {Coverage::kNoRunAtStart, 1797984000, 0}},
      // The same, then Tue 22 Dec 00:00:00.
      {"the next second",
       kDay,
       {1797897599, 1797768000},
       1797897600,
       {Coverage::kComplete, 1797897599, 1797897600}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(TakesBaseline(c.kind, c.kept, c.now, kMon)) << c.what;
    const KeptBaselines after = KeptAfter(c.kind, c.kept, c.now, kMon);
    // The oldest one is dropped: nothing older than two is kept.
    EXPECT_EQ(after, (KeptBaselines{c.now, c.kept.current})) << c.what;
    EXPECT_EQ(SpanOf(ListPeriod{c.kind, true}, after, c.now, kMon), c.last) << c.what;
  }
}

TEST(Baselines, AClockGoneBackKeepsTheBaseline) {
  const LocalZone zone("UTC0");
  // This week's taken on Mon 14 Dec 04:30, last week's on Mon 7 Dec 04:30.
  const KeptBaselines kept{1797222600, 1796617800};
  const struct {
    std::int64_t now;
    PeriodSpan last;
    PeriodSpan under_way;
  } cases[] = {
      // Mon 14 Dec 03:30, before it in its week: the lists go on from it.
      {1797219000,
       {Coverage::kComplete, 1796617800, 1797222600},
       {Coverage::kUnderWay, 1797222600, 0}},
      // Fri 11 Dec 11:00, last week: this week's is from a week after the
      // run's, and no list uses it.
      {1796986800,
       {Coverage::kAheadOfClock, 1797222600, 0},
       {Coverage::kAheadOfClock, 1797222600, 0}},
      // Tue 1 Sep 2026 00:00: both are, from the earlier one on.
      {1788220800,
       {Coverage::kAheadOfClock, 1796617800, 0},
       {Coverage::kAheadOfClock, 1796617800, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(TakesBaseline(kWeek, kept, c.now, kMon)) << c.now;
    EXPECT_EQ(KeptAfter(kWeek, kept, c.now, kMon), kept) << c.now;
    EXPECT_EQ(AheadOfClock(kWeek, kept, c.now, kMon), c.last.coverage == Coverage::kAheadOfClock)
        << c.now;
    EXPECT_EQ(SpanOf(ListPeriod{kWeek, true}, kept, c.now, kMon), c.last) << c.now;
    EXPECT_EQ(SpanOf(ListPeriod{kWeek, false}, kept, c.now, kMon), c.under_way) << c.now;
  }
  // Once the clock is right again, the next week takes its own.
  EXPECT_TRUE(TakesBaseline(kWeek, kept, 1797827400, kMon));  // Mon 21 Dec 04:30
}

TEST(Baselines, ABaselineFromAfterTheRunsPeriod) {
  const LocalZone zone("UTC0");
  // Taken on Thu 10 Dec 2026 12:00, a run at each time after the other.
  constexpr std::int64_t kTaken = 1796904000;
  const struct {
    PeriodKind kind;
    std::int64_t now;
    bool after_period;
  } cases[] = {
      {kDay, kTaken - 12 * 3600 - 1, true},  // Wed 9 Dec 23:59:59
      {kDay, kTaken - 12 * 3600, false},     // Thu 10 Dec 00:00, before it that day
      {kDay, kTaken, false},                 // the same second
      {kWeek, 1796601599, true},             // Sun 6 Dec 23:59:59
      {kWeek, 1796601600, false},            // Mon 7 Dec 00:00
      {kMonth, 1796083199, true},            // Mon 30 Nov 23:59:59
      {kMonth, 1796083200, false},           // Tue 1 Dec 00:00
      {kYear, 1767225599, true},             // Wed 31 Dec 2025 23:59:59
      {kYear, 1767225600, false},            // Thu 1 Jan 2026 00:00
      {kWeek, kTaken + 400 * 86400, false},  // a later run
  };
  for (const auto& c : cases) {
    const std::string what =
        std::string(host::PeriodKindWord(c.kind)) + " at " + std::to_string(c.now);
    EXPECT_EQ(AfterPeriodOf(c.kind, kTaken, c.now, kMon), c.after_period) << what;
    // As the current baseline or the previous one, the kind is ahead.
    for (const KeptBaselines& kept :
         {KeptBaselines{kTaken, std::nullopt}, KeptBaselines{kTaken, kTaken - 400 * 86400},
          KeptBaselines{c.now - 400 * 86400, kTaken}}) {
      EXPECT_EQ(AheadOfClock(c.kind, kept, c.now, kMon), c.after_period) << what;
      if (!c.after_period) continue;
      // Neither used nor removed: no baseline is taken, none dropped.
      EXPECT_FALSE(TakesBaseline(c.kind, kept, c.now, kMon)) << what;
      EXPECT_EQ(KeptAfter(c.kind, kept, c.now, kMon), kept) << what;
      for (bool last : {false, true}) {
        EXPECT_EQ(SpanOf(ListPeriod{c.kind, last}, kept, c.now, kMon),
                  (PeriodSpan{Coverage::kAheadOfClock, kTaken, 0}))
            << what;
      }
    }
  }
  // Sunday's week: Sun 6 Dec 23:59:59 is in the week of Thu 10 Dec.
  EXPECT_FALSE(AfterPeriodOf(kWeek, kTaken, 1796601599, kSun));
  EXPECT_TRUE(AfterPeriodOf(kWeek, kTaken, 1796515199, kSun));  // Sat 5 Dec 23:59:59
}

TEST(Baselines, DroppedAfterATime) {
  const struct {
    KeptBaselines kept;
    std::int64_t time;
    KeptBaselines left;
  } cases[] = {
      {{300, 200}, 300, {300, 200}},           // none after it
      {{300, 200}, 299, {200, std::nullopt}},  // the current one: the previous one is current
      {{300, 200}, 199, {}},                   // both
      {{200, 300}, 250, {200, std::nullopt}},  // a previous one alone
      {{300, std::nullopt}, 0, {}},
      {{}, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DroppedAfter(c.kept, c.time), c.left) << c.time;
  }
}

// A week's runs at T, T + 400 days, T + 7 days and T + 14 days: the run
// of T + 400 days is the clock's fault, the later ones see it ahead of
// them. Dropping it once the clock is right lets the lists go on from T.
TEST(Baselines, AClockThatRanAheadAndItsMend) {
  const LocalZone zone("UTC0");
  constexpr std::int64_t kT = 1798416000;  // Mon 28 Dec 2026 00:00
  constexpr std::int64_t kDays = 86400;
  KeptBaselines kept = KeptAfter(kWeek, {}, kT, kMon);
  kept = KeptAfter(kWeek, kept, kT + 400 * kDays, kMon);
  ASSERT_EQ(kept, (KeptBaselines{kT + 400 * kDays, kT}));
  for (const std::int64_t now : {kT + 7 * kDays, kT + 14 * kDays}) {
    EXPECT_FALSE(TakesBaseline(kWeek, kept, now, kMon)) << now;
    EXPECT_EQ(KeptAfter(kWeek, kept, now, kMon), kept) << now;
    EXPECT_EQ(SpanOf(ListPeriod{kWeek, false}, kept, now, kMon),
              (PeriodSpan{Coverage::kAheadOfClock, kT + 400 * kDays, 0}));
  }
  // The mend on T + 7 days: the week of T is last week's.
  const std::int64_t mend = kT + 7 * kDays + 3600;
  const KeptBaselines left = DroppedAfter(kept, mend);
  EXPECT_EQ(left, (KeptBaselines{kT, std::nullopt}));
  ASSERT_TRUE(TakesBaseline(kWeek, left, mend, kMon));
  const KeptBaselines after = KeptAfter(kWeek, left, mend, kMon);
  EXPECT_EQ(SpanOf(ListPeriod{kWeek, true}, after, mend, kMon),
            (PeriodSpan{Coverage::kComplete, kT, mend}));
  EXPECT_EQ(SpanOf(ListPeriod{kWeek, false}, after, mend, kMon),
            (PeriodSpan{Coverage::kUnderWay, mend, 0}));
  // And the next week as ever.
  const KeptBaselines next = KeptAfter(kWeek, after, kT + 14 * kDays, kMon);
  EXPECT_EQ(SpanOf(ListPeriod{kWeek, true}, next, kT + 14 * kDays, kMon),
            (PeriodSpan{Coverage::kComplete, mend, kT + 14 * kDays}));
}

}  // namespace
}  // namespace history
