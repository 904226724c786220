// The edges of the period lists, as runs meet them: a run at a period's
// very first second, a day without a midnight, a baseline changed on disk
// where no user of today reads it, baselines carried past a run that takes
// another kind's, and a history whose lock cannot be made or that has other
// names.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

// Moments in UTC.
constexpr std::int64_t kMon01Jun0000 = 1780272000;  // Mon 01 Jun 2026 00:00
constexpr std::int64_t kMon01Jun0430 = 1780288200;
constexpr std::int64_t kMon01Jun1200 = 1780315200;
constexpr std::int64_t kTue02Jun0430 = 1780374600;
constexpr std::int64_t kMon08Jun0000 = 1780876800;
constexpr std::int64_t kMon08Jun0430 = 1780893000;
constexpr std::int64_t kTue09Jun0430 = 1780979400;
constexpr std::int64_t kTue09Jun0500 = 1780981200;

// A list's facts, one line each, CR LF dropped.
const char kFactsTemplate[] =
    "%%header\n"
    "{period}|{since:%Y-%m-%d %H:%M}|{until:%Y-%m-%d %H:%M}|{covers}\n"
    "%%row\n"
    "{rank}|{name}|{uploaded}\n"
    "%%footer\n"
    "{total_uploaded}\n";

board::BoardUser User(const std::string& name, double uploaded) {
  return {name, "here", 0, 0, uploaded, 0.0};
}

class PeriodEdgesTest : public BoardTest {
 protected:
  void SetUp() override { WriteFile(dir / "facts.tpl", kFactsTemplate); }

  std::string History() const { return dir / "H.HST"; }

  // A run at `time` in `zone` with the facts template and the history;
  // every third word of `lists` a bulletin in the board's directory.
  Invocation At(std::int64_t time, std::vector<std::string> lists,
                std::vector<std::string> options = {}, const std::string& zone = "UTC") const {
    std::vector<std::string> arguments = {"--template", dir / "facts.tpl", "--history", History()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return PeriodRun(time, std::move(arguments), lists, zone);
  }

  Outcome RunAt(std::int64_t time, std::vector<std::string> lists,
                std::vector<std::string> options = {}, const std::string& zone = "UTC") const {
    return RunProcess(At(time, std::move(lists), std::move(options), zone));
  }

  // A bulletin's lines without their CR.
  std::string Shown(const std::string& name) const { return ShownBulletin(name); }

  // The history with its byte `at` (from its start; from its end when
  // negative) flipped.
  void FlipHistoryByte(long at) const {
    std::string bytes = ReadFile(History());
    const std::size_t place =
        at < 0 ? bytes.size() - static_cast<std::size_t>(-at) : static_cast<std::size_t>(at);
    ASSERT_LT(place, bytes.size());
    bytes[place] = static_cast<char>(bytes[place] ^ 0x01);
    WriteFile(History(), bytes);
  }
};

// A baseline taken at a period's first second belongs to that period, and
// the period before it is the one whose first second was a run's too.
TEST_F(PeriodEdgesTest, ARunAtAPeriodsFirstSecondBelongsToIt) {
  WriteBoard({User("Ann", 100), User("Bob", 50)});
  const std::vector<std::string> lists = {"5", "U:week", "W.TXT", "5", "U:lastweek", "L.TXT"};
  Outcome first = RunAt(kMon01Jun0000, lists);
  ASSERT_EQ(first.exit_code, 0) << first.console << first.output;
  WriteBoard({User("Ann", 1100), User("Bob", 50)});
  // Later that day: the week is the one that began at that run.
  Outcome later = RunAt(kMon01Jun1200, lists);
  ASSERT_EQ(later.exit_code, 0) << later.console << later.output;
  EXPECT_EQ(Shown("W.TXT"),
            "this week|2026-06-01 00:00||since Mon 01 Jun 2026 00:00\n"
            "1|Ann|1,000\n"
            "1,000\n");
  // At the next week's first second: last week ran from one midnight run
  // to the other.
  WriteBoard({User("Ann", 1300), User("Bob", 60)});
  Outcome next = RunAt(kMon08Jun0000, lists);
  ASSERT_EQ(next.exit_code, 0) << next.console << next.output;
  EXPECT_EQ(Shown("L.TXT"),
            "last week|2026-06-01 00:00|2026-06-08 00:00|01 Jun 00:00 to 08 Jun 00:00\n"
            "1|Ann|1,200\n"
            "2|Bob|10\n"
            "1,210\n");
}

// 1 October 1972 had no midnight in Asuncion (the clocks went from 23:59:59
// to 01:00): that day, and its month, begin at its first second, 01:00.
TEST_F(PeriodEdgesTest, ADayWithoutAMidnightBeginsAtItsFirstSecond) {
  if (!FileExists("/usr/share/zoneinfo/America/Asuncion")) {
    GTEST_SKIP() << "no America/Asuncion time zone";
  }
  WriteBoard({User("Ann", 100)});
  const std::string zone = "America/Asuncion";
  const std::vector<std::string> lists = {"5", "U:day", "D.TXT", "5", "U:month", "M.TXT"};
  Outcome run = RunAt(86760000, lists, {}, zone);
  ASSERT_EQ(run.exit_code, 0) << run.console << run.output;
  Outcome check = RunAt(86850000, lists, {"--check"}, zone);
  EXPECT_EQ(check.exit_code, 0) << check.output;
  EXPECT_NE(
      check.output.find("list 2 covers: this month: from Sun 01 Oct 1972 01:00:00 to the run"),
      std::string::npos)
      << check.output;
  EXPECT_NE(check.output.find("history takes: month: no new baseline"), std::string::npos)
      << check.output;
}

// A baseline is checked whole, even where no user of today's reads it, and
// even when the run takes another kind's baseline and carries it unread.
TEST_F(PeriodEdgesTest, ABaselineChangedOnDiskIsFoundWhereverItLies) {
  const struct {
    const char* what;
    std::vector<std::string> first_lists;
    long flipped;  // from the end when negative
    std::vector<board::BoardUser> users;
    std::int64_t then;
    std::vector<std::string> lists;
  } cases[] = {
      // users.dat emptied: the walk meets none of the baseline's entries.
      {"read through for its checksum alone",
       {"5", "U:week", "W.TXT"},
       -1,
       {},
       kTue02Jun0430,
       {"5", "U:week", "W.TXT"}},
      // A new week's baseline: the day's (first, at byte 112) is carried.
      {"carried into the new history",
       {"5", "U:day", "D.TXT", "5", "U:week", "W.TXT"},
       122,
       {User("Ann", 150)},
       kMon08Jun0430,
       {"5", "U:week", "W.TXT"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(History().c_str());
    WriteBoard({User("Ann", 100)});
    Outcome first = RunAt(kMon01Jun0430, c.first_lists);
    ASSERT_EQ(first.exit_code, 0) << first.console << first.output;
    FlipHistoryByte(c.flipped);
    const std::string changed = ReadFile(History());
    if (c.users.empty()) {
      WriteUsersBytes({});
    } else {
      WriteBoard(c.users);
    }
    Outcome run = RunAt(c.then, c.lists);
    EXPECT_EQ(run.exit_code, 65) << run.console << run.output;
    EXPECT_NE(run.console.find("H.HST"), std::string::npos) << run.console;
    EXPECT_EQ(ReadFile(History()), changed);
  }
}

// A run that takes one kind's baseline keeps every other kind's as it was:
// last week is still complete after a day's baseline was taken.
TEST_F(PeriodEdgesTest, AnotherKindsBaselineKeepsThePeriodBefore) {
  WriteBoard({User("Ann", 100)});
  const std::vector<std::string> week = {"5", "U:lastweek", "L.TXT"};
  ASSERT_EQ(RunAt(kMon01Jun0430, week).exit_code, 0);
  WriteBoard({User("Ann", 300)});
  ASSERT_EQ(RunAt(kMon08Jun0430, week).exit_code, 0);
  ASSERT_EQ(RunAt(kTue09Jun0430, {"5", "U:day", "D.TXT"}).exit_code, 0);
  Outcome outcome = RunAt(kTue09Jun0500, week);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.console << outcome.output;
  EXPECT_EQ(Shown("L.TXT"),
            "last week|2026-06-01 04:30|2026-06-08 04:30|01 Jun 04:30 to 08 Jun 04:30\n"
            "1|Ann|200\n"
            "200\n");
}

// What --check says of the history's lock and names is what the run meets.
TEST_F(PeriodEdgesTest, CheckStopsWhereTheRunStopsOnTheHistorysLockAndLinks) {
  WriteBoard({User("Ann", 100)});
  const std::vector<std::string> lists = {"5", "U:week", "W.TXT"};
  ASSERT_EQ(RunAt(kMon01Jun0430, lists).exit_code, 0);
  // A second name: the history is the run's own file, of one name only.
  const std::string other = dir / "OTHER.HST";
  ASSERT_EQ(::link(History().c_str(), other.c_str()), 0);
  const std::string history = ReadFile(History());
  for (bool check : {true, false}) {
    SCOPED_TRACE(check ? "--check" : "the run");
    std::vector<std::string> options;
    if (check) options.push_back("--check");
    Outcome outcome = RunAt(kMon08Jun0430, lists, options);
    EXPECT_EQ(outcome.exit_code, 5) << outcome.output;
    EXPECT_NE(outcome.output.find("Runtime error 005 at 0008:0001."), std::string::npos)
        << outcome.output;
    EXPECT_EQ(ReadFile(History()), history);
  }
}

TEST_F(PeriodEdgesTest, CheckStopsWhereTheRunStopsOnALockAnOrdinaryUserCannotMake) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as user 65534";
  WriteBoard({User("Ann", 100)});
  // Root's history in root's directory, which user 65534 may write but
  // not make a lock beside.
  const std::string place = dir / "closed";
  ASSERT_EQ(::mkdir(place.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(place.c_str(), 0755), 0);
  const std::string history = place + "/H.HST";
  const std::string open = dir / "open";
  ASSERT_EQ(::mkdir(open.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  auto at = [&](std::int64_t time, bool check) {
    std::vector<std::string> arguments = {"--history", history,  "1",
                                          "5",         "U:week", open + "/W.TXT"};
    if (check) arguments.insert(arguments.begin(), "--check");
    Invocation run = Run(arguments);
    run.environment["SOURCE_DATE_EPOCH"] = std::to_string(time);
    run.environment["TZ"] = "UTC";
    return run;
  };
  Outcome made = RunProcess(at(kMon01Jun0430, false));
  ASSERT_EQ(made.exit_code, 0) << made.console << made.output;
  // Both files writable by anyone: only the lock is left to stop the run.
  ASSERT_EQ(::chmod(history.c_str(), 0666), 0);
  ASSERT_EQ(::chmod((open + "/W.TXT").c_str(), 0666), 0);
  ::unlink((history + ".lock").c_str());
  for (bool check : {true, false}) {
    SCOPED_TRACE(check ? "--check" : "the run");
    // In the same week: a run that takes no baseline, and writes no history,
    // still takes the lock.
    Outcome outcome = RunProcess(AsNobody(at(kTue02Jun0430, check)));
    EXPECT_EQ(outcome.exit_code, 5) << outcome.output << outcome.console;
    EXPECT_NE(outcome.output.find("Runtime error 005 at 0008:0001."), std::string::npos)
        << outcome.output;
    EXPECT_FALSE(FileExists(history + ".lock"));
  }
}

}  // namespace
