#include "period/period_start.h"

#include <gtest/gtest.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>

#include "support/temp_dir.h"

namespace period {
namespace {

using host::ListPeriod;
using host::PeriodKind;

constexpr PeriodKind kDay = PeriodKind::kDay;
constexpr PeriodKind kWeek = PeriodKind::kWeek;
constexpr PeriodKind kMonth = PeriodKind::kMonth;
constexpr PeriodKind kYear = PeriodKind::kYear;
constexpr WeekStart kMon = WeekStart::kMonday;
constexpr WeekStart kSun = WeekStart::kSunday;

// The process's time zone for one test, given back after it.
class LocalZone {
 public:
  explicit LocalZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    SetEnvironment("TZ", zone);
    Reread();
  }
  LocalZone(const LocalZone&) = delete;
  LocalZone& operator=(const LocalZone&) = delete;
  ~LocalZone() {
    if (saved_) {
      SetEnvironment("TZ", *saved_);
    } else {
      UnsetEnvironment("TZ");
    }
    Reread();
  }

 private:
  static void Reread() {
#ifdef _WIN32
    _tzset();
#else
    tzset();
#endif
  }
  std::optional<std::string> saved_;
};

#ifndef _WIN32
// Whether the system has the rules of a named zone.
bool HasZone(const std::string& zone) {
  return std::filesystem::exists("/usr/share/zoneinfo/" + zone);
}
#endif

struct StartCase {
  PeriodKind kind;
  WeekStart week_start;
  std::int64_t time;
  std::int64_t start;           // the period that holds `time`
  std::int64_t previous_start;  // the period before it
};

void ExpectStarts(const char* zone, std::initializer_list<StartCase> cases) {
  for (const StartCase& c : cases) {
    const std::string what = std::string(zone) + " " + std::string(host::PeriodKindWord(c.kind)) +
                             (c.week_start == kSun ? " from Sunday" : "") + " at " +
                             std::to_string(c.time);
    EXPECT_EQ(PeriodStart(c.kind, c.time, c.week_start), c.start) << what;
    EXPECT_EQ(PeriodStart(c.kind, c.start, c.week_start), c.start) << what;
    EXPECT_EQ(PreviousPeriodStart(c.kind, c.start, c.week_start), c.previous_start) << what;
  }
}

// A zone every system knows: no summer time.
TEST(PeriodStart, DaysWeeksMonthsAndYears) {
  const LocalZone zone("UTC0");
  ExpectStarts("UTC", {
                          // Wed 23 Dec 2026 15:45:10: 23 Dec, 22 Dec.
                          {kDay, kMon, 1798040710, 1797984000, 1797897600},
                          // Mon 21 Dec, Mon 14 Dec; Sun 20 Dec, Sun 13 Dec.
                          {kWeek, kMon, 1798040710, 1797811200, 1797206400},
                          {kWeek, kSun, 1798040710, 1797724800, 1797120000},
                          // Mon 21 Dec 00:00:00 begins its week; Sun 20 Dec 23:59:59 is in
                          // the one before (Mon 14 Dec, Mon 7 Dec).
                          {kWeek, kMon, 1797811200, 1797811200, 1797206400},
                          {kWeek, kMon, 1797811199, 1797206400, 1796601600},
                          // Sun 20 Dec 00:00:00 and Sat 19 Dec 23:59:59 (Sun 13 Dec, Sun 6 Dec).
                          {kWeek, kSun, 1797724800, 1797724800, 1797120000},
                          {kWeek, kSun, 1797724799, 1797120000, 1796515200},
                          // Fri 1 Jan 2027 12:00: the week began on Mon 28 Dec 2026.
                          {kWeek, kMon, 1798804800, 1798416000, 1797811200},
                          // Thu 31 Dec 2026 23:59:59: 1 Dec, 1 Nov; 1 Jan 2027 00:00:00.
                          {kMonth, kMon, 1798761599, 1796083200, 1793491200},
                          {kMonth, kMon, 1798761600, 1798761600, 1796083200},
                          // Tue 29 Feb 2028 12:00: 1 Feb, 1 Jan; 1 Mar 2028 00:00.
                          {kMonth, kMon, 1835438400, 1832976000, 1830297600},
                          {kMonth, kMon, 1835481600, 1835481600, 1832976000},
                          // 29 Feb 2028 12:00: 29 Feb, 28 Feb.
                          {kDay, kMon, 1835438400, 1835395200, 1835308800},
                          // 31 Dec 2026 23:59:59: 1 Jan 2026, 1 Jan 2025; then 1 Jan 2027.
                          {kYear, kMon, 1798761599, 1767225600, 1735689600},
                          {kYear, kMon, 1798761600, 1798761600, 1767225600},
                          {kDay, kMon, 1798761599, 1798675200, 1798588800},
                          {kDay, kMon, 1798761600, 1798761600, 1798675200},
                      });
}

// Zones of a fixed offset from UTC, written as every system reads them.
TEST(PeriodStart, AFixedOffsetFromUtc) {
  {
    const LocalZone zone("EST5");
    ExpectStarts("EST5", {
                             // Thu 31 Dec 2026 23:30, 1 Jan 04:30 in UTC: 31 Dec 00:00, 30 Dec;
                             // 1 Jan 2026 00:00, 1 Jan 2025.
                             {kDay, kMon, 1798777800, 1798693200, 1798606800},
                             {kYear, kMon, 1798777800, 1767243600, 1735707600},
                         });
  }
  {
    const LocalZone zone("CET-1");
    // Thu 1 Jan 1970 10:00, an hour ahead of UTC. Its day began at 00:00,
    // before 1970 in UTC, which Windows cannot show: there, at the first
    // second it can, 01:00.
#ifdef _WIN32
    constexpr std::int64_t kFirstOfJanuary = 0;
#else
    constexpr std::int64_t kFirstOfJanuary = -3600;
#endif
    EXPECT_EQ(PeriodStart(kDay, 32400, kMon), kFirstOfJanuary);
    EXPECT_EQ(PeriodStart(kYear, 32400, kMon), kFirstOfJanuary);
  }
}

#ifndef _WIN32
// Summer time begins on Sun 29 Mar 2026 at 02:00 CET (a day of 23 hours)
// and ends on Sun 25 Oct 2026 at 03:00 CEST (a day of 25 hours).
TEST(PeriodStart, DaysOfTwentyThreeAndTwentyFiveHours) {
  if (!HasZone("Europe/Berlin")) GTEST_SKIP() << "no rules of Europe/Berlin on this system";
  const LocalZone zone("Europe/Berlin");
  ExpectStarts("Europe/Berlin",
               {
                   // Sun 29 Mar 12:00 CEST: 29 Mar 00:00 CET, 28 Mar 00:00 CET.
                   {kDay, kMon, 1774778400, 1774738800, 1774652400},
                   // 01:59:59 CET and 03:00:00 CEST, one second apart, on one day.
                   {kDay, kMon, 1774745999, 1774738800, 1774652400},
                   {kDay, kMon, 1774746000, 1774738800, 1774652400},
                   // Mon 30 Mar 00:00 CEST: 23 hours after 29 Mar 00:00 CET.
                   {kDay, kMon, 1774821600, 1774821600, 1774738800},
                   // The week that holds it: Mon 23 Mar 00:00 CET, Mon 16 Mar; from
                   // Sunday: Sun 29 Mar 00:00 CET, Sun 22 Mar.
                   {kWeek, kMon, 1774778400, 1774220400, 1773615600},
                   {kWeek, kSun, 1774778400, 1774738800, 1774134000},
                   // Tue 31 Mar 12:00 CEST: Mon 30 Mar 00:00 CEST, 167 hours after
                   // Mon 23 Mar 00:00 CET.
                   {kWeek, kMon, 1774951200, 1774821600, 1774220400},
                   // 31 Mar: 1 Mar 00:00 CET, 1 Feb; 1 Apr 12:00 CEST: 1 Apr 00:00 CEST.
                   {kMonth, kMon, 1774951200, 1772319600, 1769900400},
                   {kMonth, kMon, 1775037600, 1774994400, 1772319600},
                   // Sun 25 Oct 12:00 CET: 25 Oct 00:00 CEST, 24 Oct 00:00 CEST.
                   {kDay, kMon, 1792926000, 1792879200, 1792792800},
                   // 02:30 CEST and 02:30 CET, the hour that comes twice.
                   {kDay, kMon, 1792888200, 1792879200, 1792792800},
                   {kDay, kMon, 1792891800, 1792879200, 1792792800},
                   // Mon 26 Oct 00:00 CET: 25 hours after 25 Oct 00:00 CEST.
                   {kDay, kMon, 1792969200, 1792969200, 1792879200},
                   // Its week: Mon 19 Oct 00:00 CEST, Mon 12 Oct; the next one begins
                   // on Mon 26 Oct 00:00 CET, 169 hours after.
                   {kWeek, kMon, 1792926000, 1792360800, 1791756000},
                   {kWeek, kMon, 1792969200, 1792969200, 1792360800},
                   // 1 Jan 2026 00:00 CET, 1 Jan 2025 00:00 CET.
                   {kYear, kMon, 1792926000, 1767222000, 1735686000},
               });
}

// Periods begin in local time, not in UTC's.
TEST(PeriodStart, LocalDatesNotUtcOnes) {
  if (!HasZone("America/New_York")) GTEST_SKIP() << "no rules of America/New_York on this system";
  const LocalZone zone("America/New_York");
  ExpectStarts("America/New_York",
               {
                   // Thu 31 Dec 2026 23:30 EST, 1 Jan 04:30 in UTC: 1 Jan 2026 00:00
                   // EST, 1 Jan 2025 00:00 EST; 1 Jan 2027 00:00 EST.
                   {kYear, kMon, 1798777800, 1767243600, 1735707600},
                   {kYear, kMon, 1798779600, 1798779600, 1767243600},
                   // Sun 8 Mar 2026 12:00 EDT: 8 Mar 00:00 EST, 7 Mar 00:00 EST.
                   {kDay, kMon, 1772985600, 1772946000, 1772859600},
                   // Sun 1 Nov 2026 12:00 EST: 1 Nov 00:00 EDT, 31 Oct 00:00 EDT; the
                   // month: 1 Nov 00:00 EDT, 1 Oct 00:00 EDT.
                   {kDay, kMon, 1793552400, 1793505600, 1793419200},
                   {kMonth, kMon, 1793552400, 1793505600, 1790827200},
               });
}

// Summer time began on Sun 4 Nov 2018 at 00:00 -03, which became 01:00
// -02: that day had no midnight. It ended on Sun 18 Feb 2018 at 00:00
// -02, which became Sat 17 Feb 23:00 -03.
TEST(PeriodStart, AMidnightThatDoesNotExist) {
  if (!HasZone("America/Sao_Paulo")) GTEST_SKIP() << "no rules of America/Sao_Paulo on this system";
  const LocalZone zone("America/Sao_Paulo");
  ExpectStarts("America/Sao_Paulo",
               {
                   // Sun 4 Nov 12:00 -02: 4 Nov 01:00 -02, its first second; 3 Nov
                   // 00:00 -03.
                   {kDay, kMon, 1541340000, 1541300400, 1541214000},
                   // Sat 3 Nov 23:59:59 -03, the second before: 3 Nov, 2 Nov.
                   {kDay, kMon, 1541300399, 1541214000, 1541127600},
                   // Mon 5 Nov 00:00 -02: 23 hours after 4 Nov 01:00 -02.
                   {kDay, kMon, 1541383200, 1541383200, 1541300400},
                   // A week from Sunday begins that day at 01:00 -02 (Sun 28 Oct 00:00
                   // -03 before it), and the next at Sun 11 Nov 00:00 -02; from
                   // Monday: Mon 29 Oct, Mon 22 Oct 00:00 -03.
                   {kWeek, kSun, 1541340000, 1541300400, 1540695600},
                   {kWeek, kSun, 1541383200, 1541300400, 1540695600},
                   {kWeek, kSun, 1541901600, 1541901600, 1541300400},
                   {kWeek, kMon, 1541340000, 1540782000, 1540177200},
                   // Sat 17 Feb 23:30 -03, the second 23:30 of that day: 17 Feb 00:00
                   // -02, 16 Feb; Sun 18 Feb 00:00 -03, 25 hours after 17 Feb's.
                   {kDay, kMon, 1518921000, 1518832800, 1518746400},
                   {kDay, kMon, 1518922800, 1518922800, 1518832800},
               });
}

// Summer time ended on Sun 4 Nov 2018 at 01:00 CDT, which became 00:00
// CST: that day had two midnights.
TEST(PeriodStart, AMidnightThatComesTwice) {
  if (!HasZone("America/Havana")) GTEST_SKIP() << "no rules of America/Havana on this system";
  const LocalZone zone("America/Havana");
  ExpectStarts("America/Havana", {
                                     // Sun 4 Nov 12:00 CST and the second midnight, 00:00 CST: the
                                     // first, 00:00 CDT; 3 Nov 00:00 CDT.
                                     {kDay, kMon, 1541350800, 1541304000, 1541217600},
                                     {kDay, kMon, 1541307600, 1541304000, 1541217600},
                                 });
}

// On Fri 5 Mar 2010 at 02:00 +11 the clock went back to Thu 4 Mar 23:00
// +08: that day's midnight came twice, two hours after the first.
TEST(PeriodStart, AClockTurnedBackAcrossMidnight) {
  if (!HasZone("Antarctica/Casey")) GTEST_SKIP() << "no rules of Antarctica/Casey on this system";
  const LocalZone zone("Antarctica/Casey");
  // Fri 5 Mar 12:00 +08 and the second midnight, 00:00 +08: the first,
  // 00:00 +11; 4 Mar 00:00 +11.
  ExpectStarts("Antarctica/Casey", {{kDay, kMon, 1267761600, 1267707600, 1267621200},
                                    {kDay, kMon, 1267718400, 1267707600, 1267621200}});
}
#endif  // _WIN32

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
}  // namespace period
