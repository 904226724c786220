// The walk of today's users through the baselines of a history made in
// the test, and the ranking of its periods.
#include "history/period_pass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "host/user_name_hash.h"
#include "support/temp_dir.h"

namespace history {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Today {
  std::string name;
  double uploaded;
  int calls = 0;
  bool excluded = false;
};

scan::CapturedUsers Capture(const std::vector<Today>& users) {
  scan::CapturedUsers captured;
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

// A history of one kind's baselines, as a run writes it: each sorted by
// hash, a name's entries in the order of its records then.
struct History {
  TempDir dir;
  platform::File file;
  std::vector<BaselineInfo> baselines;

  explicit History(const std::vector<std::vector<Today>>& each) {
    HistoryHeader header;
    std::vector<std::string> data;
    for (std::size_t b = 0; b < each.size(); ++b) {
      scan::CapturedUsers captured = Capture(each[b]);
      UsersByName sorted = SortUsersByName(captured);
      std::string bytes;
      EncodeEntries(sorted.now, &bytes);
      Checksum checksum;
      AddBytes(checksum, bytes);
      BaselineInfo info;
      info.kind = host::PeriodKind::kWeek;
      info.previous = b == 1;
      info.taken_at = 1000 + static_cast<std::int64_t>(b);
      info.users = sorted.now.size();
      info.checksum = checksum.value;
      header.baselines.push_back(info);
      data.push_back(bytes);
    }
    std::string whole = EncodeHeader(header);
    for (const std::string& bytes : data) whole += bytes;
    WriteFile(dir / "h", whole);
    EXPECT_TRUE(platform::OpenForReading(dir / "h", file).ok());
    Fault fault = Fault::kNone;
    HistoryHeader read;
    EXPECT_TRUE(ReadHistoryHeader(platform::SystemFileSystem(), file, &read, &fault).ok());
    EXPECT_EQ(fault, Fault::kNone);
    baselines = read.baselines;
  }
};

const PeriodEnd kNow{true, 0};

PeriodPass Rank(History& history, const std::vector<Today>& today,
                std::vector<PeriodRequest> periods) {
  scan::CapturedUsers captured = Capture(today);
  UsersByName users = SortUsersByName(captured);
  return RankPeriods(platform::SystemFileSystem(), &history.file, history.baselines, users,
                     periods);
}

std::vector<std::int32_t> Records(const std::vector<scan::PeriodRow>& rows) {
  std::vector<std::int32_t> records;
  for (const scan::PeriodRow& row : rows) records.push_back(row.entry.RecordNumber);
  return records;
}

std::vector<double> Keys(const std::vector<scan::PeriodRow>& rows) {
  std::vector<double> keys;
  for (const scan::PeriodRow& row : rows) keys.push_back(row.entry.Key);
  return keys;
}

TEST(PeriodPass, UsersArePairedByNameAndTheirPlaceAmongThoseOfTheirName) {
  // Then: two Sams (10, then 1000), Bob, Zed, Old Name.
  History history({{{"Sam", 10}, {"Bob", 200}, {"Sam", 1000}, {"Zed", 500}, {"Old Name", 50}}});
  // Now: moved about, a counter reset (Bob), one gone (Zed), renamed, new,
  // and a third Sam who was not there.
  const std::vector<Today> today = {{"New Name", 60}, {" SAM", 15}, {"bob", 150},
                                    {"Sam", 1100},    {"Eve", 7},   {"Sam", 3}};
  PeriodPass pass =
      Rank(history, today, {{{false, 0}, std::nullopt, {{host::RankMode::kUploads, 10}}}});
  ASSERT_EQ(pass.stop.number, 0);
  ASSERT_TRUE(pass.read.ok());
  EXPECT_EQ(Records(pass.periods[0].tables[0].rows), (std::vector<std::int32_t>{2, 3, 0, 4, 1, 5}));
  EXPECT_EQ(Keys(pass.periods[0].tables[0].rows), (std::vector<double>{150, 100, 60, 7, 5, 3}));
  EXPECT_EQ(pass.periods[0].totals.UploadBytes, 325);
}

TEST(PeriodPass, RanksAsAllTimeListsRankButOnlyAmountsAboveZero) {
  History history({{{"a", 0}, {"b", 0}, {"c", 0}, {"d", 0}, {"e", 0}, {"f", 5}}});
  const std::vector<Today> today = {{"a", 30, 1},       {"b", 50, 2}, {"c", 30, 3},
                                    {"d", 80, 4, true}, {"e", 0, 5},  {"f", 5, 6}};
  PeriodPass pass = Rank(history, today,
                         {{{false, 0},
                           std::nullopt,
                           {{host::RankMode::kUploads, 10, 7}, {host::RankMode::kCalls, 2, 3}}}});
  ASSERT_EQ(pass.stop.number, 0);
  const PeriodRanking& ranked = pass.periods[0];
  // Each table comes back with the caller's list it was asked for.
  ASSERT_EQ(ranked.tables.size(), 2u);
  EXPECT_EQ(ranked.tables[0].list, 7u);
  EXPECT_EQ(ranked.tables[1].list, 3u);
  // The excluded user in no row but in the totals; equal amounts, the later
  // record first; no row for nothing done.
  EXPECT_EQ(Records(ranked.tables[0].rows), (std::vector<std::int32_t>{1, 2, 0}));
  EXPECT_EQ(ranked.tables[0].rows[0].numbers.upload_bytes, 50);
  EXPECT_EQ(ranked.tables[0].rows[0].numbers.calls, 2);
  EXPECT_EQ(ranked.totals.UploadBytes, 190);
  EXPECT_EQ(ranked.totals.Calls, 21);
  // f: 6 calls, e: 5 (d's 4 are excluded).
  EXPECT_EQ(Records(ranked.tables[1].rows), (std::vector<std::int32_t>{5, 4}));
}

TEST(PeriodPass, PeriodsOfOneWalkShareTheirBaselines) {
  // Current (0) and previous (1) baselines of a week.
  History history({{{"a", 25}, {"b", 40}, {"c", 9}}, {{"a", 10}, {"b", 100}}});
  const std::vector<Today> today = {{"c", 1000}, {"a", 30}, {"d", 4}, {"b", 41}};
  PeriodPass pass = Rank(history, today,
                         {// This week: since the current baseline.
                          {{false, 0}, std::nullopt, {{host::RankMode::kUploads, 10}}},
                          // Last week: from the previous baseline to the current one; c new
                          // in it, b reset, d not there at its end.
                          {{false, 1}, PeriodEnd{false, 0}, {{host::RankMode::kUploads, 10}}},
                          // A week that began now: nothing done yet.
                          {kNow, std::nullopt, {{host::RankMode::kUploads, 10}}}});
  ASSERT_EQ(pass.stop.number, 0);
  EXPECT_EQ(Keys(pass.periods[0].tables[0].rows), (std::vector<double>{991, 5, 4, 1}));
  EXPECT_EQ(Records(pass.periods[1].tables[0].rows), (std::vector<std::int32_t>{3, 1, 0}));
  EXPECT_EQ(Keys(pass.periods[1].tables[0].rows), (std::vector<double>{40, 15, 9}));
  EXPECT_TRUE(pass.periods[2].tables[0].rows.empty());
  EXPECT_EQ(pass.periods[2].totals.UploadBytes, 0);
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
      {"a total past a double", {{"a", 0}, {"b", 0}}, {{"a", 1.7e308}, {"b", 1.7e308}}, 205, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    History history({c.then});
    PeriodPass pass =
        Rank(history, c.today, {{{false, 0}, std::nullopt, {{host::RankMode::kUploads, 10}}}});
    EXPECT_EQ(pass.stop.number, c.number);
    if (c.record >= 0) {
      EXPECT_EQ(pass.stop.record, c.record);
    }
  }
}

TEST(PeriodPass, ABaselineChangedSinceItWasWrittenIsTold) {
  History history({{{"a", 1}, {"b", 2}}});
  // The checksum is of other bytes: the walk reads the baseline to its end.
  history.baselines[0].checksum ^= 1;
  PeriodPass pass =
      Rank(history, {{"a", 5}}, {{{false, 0}, std::nullopt, {{host::RankMode::kUploads, 10}}}});
  EXPECT_EQ(pass.fault, Fault::kChangedBaseline);
  EXPECT_TRUE(pass.periods.empty());
}

// A period from one baseline to another streams both: the fault of either
// is told, whichever stream read on after it, and wherever in the walk it
// came (a baseline of one chunk, or of more than one: 16,384 entries each).
TEST(PeriodPass, AChangedBaselineIsToldWhateverTheOtherStreamReads) {
  for (std::size_t users : {std::size_t{3}, std::size_t{20000}}) {
    std::vector<Today> then;
    std::vector<Today> today;
    for (std::size_t u = 0; u < users; ++u) {
      then.push_back({"user " + std::to_string(u), 1.0});
      today.push_back({"user " + std::to_string(u), 2.0});
    }
    for (std::size_t changed : {std::size_t{0}, std::size_t{1}}) {
      SCOPED_TRACE(std::to_string(users) + " users, baseline " + std::to_string(changed));
      History history({then, then});
      history.baselines[changed].checksum ^= 1;
      const PeriodPass pass =
          Rank(history, today,
               {// Last week: from the previous baseline to the current one, and this week.
                {{false, 1}, PeriodEnd{false, 0}, {{host::RankMode::kUploads, 10}}},
                {{false, 0}, std::nullopt, {{host::RankMode::kUploads, 10}}}});
      EXPECT_EQ(pass.fault, Fault::kChangedBaseline);
      EXPECT_TRUE(pass.periods.empty());
    }
  }
}

}  // namespace
}  // namespace history

namespace history {
namespace {

// A large board is sorted on several threads, each a range of buckets:
// the same order as one sort of everything, a name's records in order.
TEST(PeriodPass, ALargeBoardIsSortedAsOneSortWould) {
  scan::CapturedUsers captured;
  std::uint64_t state = 12345;
  for (std::uint32_t r = 0; r < 300000; ++r) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    // Every fourth user shares a name with an earlier one; some hundreds
    // share their hashes' top bits, a bucket far fuller than most.
    const std::uint64_t hash = r % 4 == 3      ? captured.name_hash[r / 2]
                               : r % 1000 == 5 ? (0xABCDull << 48) | (state >> 16)
                                               : state;
    captured.name_hash.push_back(hash);
    captured.upload_bytes.push_back(r);
    captured.download_bytes.push_back(2.0 * r);
    captured.calls.push_back(static_cast<std::int32_t>(r));
    captured.messages.push_back(-static_cast<std::int32_t>(r));
    captured.excluded.push_back(r % 7 == 0 ? 1 : 0);
  }
  std::vector<std::pair<std::uint64_t, std::uint32_t>> want;
  for (std::uint32_t r = 0; r < captured.name_hash.size(); ++r) {
    want.emplace_back(captured.name_hash[r], r);
  }
  std::sort(want.begin(), want.end());
  UsersByName sorted = SortUsersByName(captured);
  ASSERT_EQ(sorted.now.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const std::uint32_t r = want[i].second;
    ASSERT_EQ(sorted.record[i], r) << i;
    ASSERT_EQ(sorted.now[i].name_hash, want[i].first);
    ASSERT_EQ(sorted.now[i].download_bytes, 2.0 * r);
    ASSERT_EQ(sorted.now[i].messages, -static_cast<std::int32_t>(r));
    ASSERT_EQ(sorted.excluded[i], r % 7 == 0 ? 1 : 0);
  }
  EXPECT_TRUE(captured.name_hash.empty());
}

}  // namespace
}  // namespace history
