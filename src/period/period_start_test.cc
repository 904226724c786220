#include "period/period_start.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "support/local_zone.h"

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

}  // namespace
}  // namespace period
