// The join of a baseline with today's users and the ranking of a period,
// on users made in the test.
#include "scan/period_pass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/user_name_hash.h"

namespace scan {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Today {
  std::string name;
  double uploaded;
  int calls = 0;
  bool excluded = false;
};

CapturedUsers Capture(const std::vector<Today>& users) {
  CapturedUsers captured;
  for (const Today& user : users) {
    captured.name_hash.push_back(host::NameHash(user.name));
    captured.upload_bytes.push_back(user.uploaded);
    captured.download_bytes.push_back(0.0);
    captured.calls.push_back(user.calls);
    captured.messages.push_back(0);
    captured.excluded.push_back(user.excluded ? 1 : 0);
  }
  return captured;
}

// A baseline as the history keeps it: by hash, a name's entries in the
// order of its records then.
std::vector<history::BaselineEntry> Baseline(const std::vector<Today>& then) {
  CapturedUsers captured = Capture(then);
  return SortUsersByName(captured).now;
}

struct Period {
  UsersByName users;
  PeriodNumbers amounts;
};

// What each of today's users did since `then`, the baseline streamed in
// chunks of `chunk` entries.
Period SinceBaseline(const std::vector<Today>& today, const std::vector<Today>& then,
                     std::size_t chunk) {
  Period period;
  CapturedUsers captured = Capture(today);
  period.users = SortUsersByName(captured);
  std::vector<history::BaselineEntry> entries = Baseline(then);
  BaselineJoin join;
  StartJoin(period.amounts, period.users.now.size(), JoinUse::kLoad, join);
  for (std::size_t at = 0; at < entries.size(); at += chunk) {
    JoinChunk(period.users, join,
              std::span(entries).subspan(at, std::min(chunk, entries.size() - at)), JoinUse::kLoad,
              period.amounts);
  }
  AmountsSinceBaseline(period.users, period.amounts);
  return period;
}

// The uploads of each record of today's users.dat in the period.
std::vector<double> UploadsByRecord(const Period& period) {
  std::vector<double> uploads(period.users.now.size());
  for (std::size_t i = 0; i < uploads.size(); ++i) {
    uploads[period.users.record[i]] = period.amounts.of[i].upload_bytes;
  }
  return uploads;
}

TEST(PeriodPass, UsersArePairedByNameAndTheirPlaceAmongThoseOfTheirName) {
  // Then: two Sams (10, then 1000), Bob, Zed, Old Name.
  const std::vector<Today> then = {
      {"Sam", 10}, {"Bob", 200}, {"Sam", 1000}, {"Zed", 500}, {"Old Name", 50}};
  // Now: moved about, a counter reset (Bob), one gone (Zed), renamed, new,
  // and a third Sam who was not there.
  const std::vector<Today> today = {{"New Name", 60}, {" SAM", 15}, {"bob", 150},
                                    {"Sam", 1100},    {"Eve", 7},   {"Sam", 3}};
  for (std::size_t chunk : {1u, 2u, 100u}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk));
    Period period = SinceBaseline(today, then, chunk);
    EXPECT_EQ(UploadsByRecord(period), (std::vector<double>{60, 5, 150, 100, 7, 3}));
  }
}

TEST(PeriodPass, RanksAsAllTimeListsRankButOnlyAmountsAboveZero) {
  const std::vector<Today> then = {{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 5}};
  const std::vector<Today> today = {{"a", 30, 1},       {"b", 50, 2}, {"c", 30, 3},
                                    {"d", 80, 4, true}, {"e", 0, 5},  {"f", 5, 6}};
  Period period = SinceBaseline(today, then, 4);
  const TableRequest tables[] = {{host::RankMode::kUploads, 10}, {host::RankMode::kCalls, 2}};
  PeriodRanking ranked = RankPeriod(period.amounts, period.users, tables);
  ASSERT_EQ(ranked.stop.number, 0);
  // The excluded user in no row but in the totals; equal amounts, the later
  // record first; no row for nothing done.
  std::vector<std::int32_t> records;
  for (const ranking::RankEntry& row : ranked.rows[0]) records.push_back(row.RecordNumber);
  EXPECT_EQ(records, (std::vector<std::int32_t>{1, 2, 0}));
  EXPECT_EQ(ranked.numbers[0][0].upload_bytes, 50);
  EXPECT_EQ(ranked.numbers[0][0].calls, 2);
  EXPECT_EQ(ranked.totals.UploadBytes, 190);
  EXPECT_EQ(ranked.totals.Calls, 21);
  ASSERT_EQ(ranked.rows[1].size(), 2u);
  EXPECT_EQ(ranked.rows[1][0].RecordNumber, 5);  // f: 6 calls (d's 4 are excluded)
  EXPECT_EQ(ranked.rows[1][1].RecordNumber, 4);
}

TEST(PeriodPass, AnAmountThatIsNotANumberStopsAtTheFirstRecordThatHasOne) {
  const double nan = std::nan("");
  struct Case {
    const char* name;
    std::vector<Today> then;
    std::vector<Today> today;
    int number;
    std::int64_t record;
  };
  const Case cases[] = {
      {"NaN now", {{"a", 1}, {"b", 1}, {"c", 1}}, {{"a", 2}, {"b", nan}, {"c", nan}}, 207, 1},
      {"NaN in the baseline",
       {{"a", 1}, {"b", 1}, {"c", nan}},
       {{"a", 2}, {"b", 2}, {"c", 5}},
       207,
       2},
      // Even an excluded user's amount: before any other rule.
      {"infinity less infinity", {{"a", kInf}}, {{"x", 1}, {"a", kInf, 0, true}}, 207, 1},
      {"a total past a double", {{"a", 0}, {"b", 0}}, {{"a", 1.7e308}, {"b", 1.7e308}}, 205, -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Period period = SinceBaseline(c.today, c.then, 2);
    const TableRequest tables[] = {{host::RankMode::kUploads, 10}};
    PeriodRanking ranked = RankPeriod(period.amounts, period.users, tables);
    EXPECT_EQ(ranked.stop.number, c.number);
    if (c.record >= 0) {
      EXPECT_EQ(ranked.stop.record, c.record);
    }
  }
}

TEST(PeriodPass, ALastPeriodRunsFromBaselineToBaseline) {
  // Previous baseline, current baseline, and today's users (whose own
  // numbers do not count).
  const std::vector<Today> previous = {{"a", 10}, {"b", 100}};
  const std::vector<Today> current = {{"a", 25}, {"b", 40}, {"c", 9}};
  const std::vector<Today> today = {{"c", 1000}, {"a", 1000}, {"d", 1000}, {"b", 1000}};
  CapturedUsers captured = Capture(today);
  UsersByName users = SortUsersByName(captured);
  PeriodNumbers amounts;
  BaselineJoin join;
  std::vector<history::BaselineEntry> entries = Baseline(current);
  StartJoin(amounts, users.now.size(), JoinUse::kLoad, join);
  JoinChunk(users, join, entries, JoinUse::kLoad, amounts);
  entries = Baseline(previous);
  StartJoin(amounts, users.now.size(), JoinUse::kSince, join);
  JoinChunk(users, join, entries, JoinUse::kSince, amounts);
  FinishLastPeriod(amounts);
  Period period{std::move(users), std::move(amounts)};
  // c: new in the last period (9); a: 15; d: not there at its end (0);
  // b: reset (40).
  EXPECT_EQ(UploadsByRecord(period), (std::vector<double>{9, 15, 0, 40}));
}

}  // namespace
}  // namespace scan
