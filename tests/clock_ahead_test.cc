// A history whose baselines are later than the run: a clock that ran ahead
// once (the run of T + 400 days below), or a run whose own clock is behind.
// Such a baseline is never removed for it: the lists it would serve say so,
// the warning names it, and the sysop drops it with --drop-future-baselines
// once the clock is right. SOURCE_DATE_EPOCH, the run's time in these
// tests, is checked where the run uses its time.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

constexpr std::int64_t kDay = 86400;
constexpr std::int64_t kT = 1798416000;           // Mon 28 Dec 2026 00:00 UTC
constexpr std::int64_t kAhead = kT + 400 * kDay;  // Tue 01 Feb 2028 00:00

// Every fact a period bulletin has, one line each, CR LF dropped.
const char kFactsTemplate[] =
    "%%header\n"
    "{period}|{since:%Y-%m-%d %H:%M}|{until:%Y-%m-%d %H:%M}|{covers}\n"
    "%%row\n"
    "{rank}|{name}|{first}\n"
    "%%footer\n"
    "{total_uploaded}\n";

const char kMend[] =
    ". Once the clock is right, run once with --drop-future-baselines to drop every baseline "
    "taken after the run's time";

board::BoardUser User(const std::string& name, double uploaded) {
  return {name, "here", 0, 0, uploaded, 0.0};
}

// One baseline of a history as its directory tells it (docs/history-file.md),
// with its users' bytes.
struct Baseline {
  int kind = 0;  // 1 day, 2 week, 3 month, 4 year
  bool previous = false;
  std::int64_t taken_at = 0;
  std::string users;
  bool operator==(const Baseline&) const = default;
};

std::uint64_t Word(const std::string& bytes, std::size_t at) {
  std::uint64_t value = 0;
  std::memcpy(&value, bytes.data() + at, 8);  // little-endian, as this machine
  return value;
}

// The file of baseline `i` of the history's directory file `history`: its
// name is 16 bytes at 40 + 48 i + 32, NUL-padded, beside the history `path`.
std::string BaselineFile(const std::string& path, const std::string& history, std::size_t i) {
  std::string name = history.substr(40 + 48 * i + 32, 16);
  name = name.substr(0, name.find('\0'));
  return path.substr(0, path.rfind('/') + 1) + name;
}

// The baselines of the history at `path`: its directory of 48-byte entries
// after a header of 40, each baseline's users after its file's header of 48.
std::vector<Baseline> BaselinesOf(const std::string& path) {
  const std::string history = ReadFile(path);
  std::vector<Baseline> baselines;
  const std::uint32_t count = static_cast<std::uint32_t>(Word(history, 12) & 0xFFFFFFFF);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t entry = 40 + 48 * i;
    Baseline baseline;
    baseline.kind = static_cast<unsigned char>(history[entry]);
    baseline.previous = history[entry + 1] != 0;
    baseline.taken_at = static_cast<std::int64_t>(Word(history, entry + 8));
    baseline.users = ReadFile(BaselineFile(path, history, i)).substr(48);
    EXPECT_EQ(baseline.users.size(), Word(history, entry + 16) * 32);
    baselines.push_back(baseline);
  }
  return baselines;
}

class ClockAheadTest : public BoardTest {
 protected:
  void SetUp() override { WriteFile(Template(), kFactsTemplate); }

  std::string History() const { return dir / "H.HST"; }
  std::string Template() const { return dir / "facts.tpl"; }

  // A quiet run at `time` with the facts template and the history.
  Invocation At(std::int64_t time, std::vector<std::string> lists,
                std::vector<std::string> options = {}) const {
    std::vector<std::string> arguments = {"-q", "--template", Template(), "--history", History()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return PeriodRun(time, std::move(arguments), lists);
  }

  // Runs and expects it to work; its console, which is warnings alone.
  std::string RunAt(std::int64_t time, std::vector<std::string> lists,
                    std::vector<std::string> options = {}) const {
    Outcome outcome = RunProcess(At(time, std::move(lists), std::move(options)));
    EXPECT_EQ(outcome.exit_code, 0) << outcome.console << outcome.output;
    return outcome.console;
  }

  // A bulletin's lines without their CR.
  std::string Shown(const std::string& name) const { return ShownBulletin(name); }

  // The warning of a kind whose baseline is of a period after the run's.
  std::string AheadWarning(const std::string& kind, const std::string& taken,
                           const std::string& now) const {
    return "moltnray: warning: " + History() + ": the history is ahead of the clock: its " + kind +
           " baseline taken " + taken + " is of a later " + kind + " than the run's time, " + now +
           "; the " + kind + " lists have empty tables and it is kept" + kMend + "\n";
  }
};

const std::vector<std::string> kWeekLists = {"10", "U:week", "W.TXT", "10", "U:lastweek", "L.TXT"};

// The runs of T, T + 400 days, T + 7 days and T + 14 days, with uploads
// between them: from T + 7 days on, the history's week baseline is of a
// later week than the run's. The lists say so and rank nobody, the history
// keeps every byte, each run warns, and --check tells the same.
TEST_F(ClockAheadTest, ARunNeitherUsesNorRemovesABaselineOfALaterPeriod) {
  WriteBoard({User("Ann", 100), User("Bob", 50)});
  EXPECT_EQ(RunAt(kT, kWeekLists), "");
  WriteBoard({User("Ann", 150), User("Bob", 50)});
  EXPECT_EQ(RunAt(kAhead, kWeekLists), "");
  const std::string history = ReadFile(History());
  ASSERT_EQ(BaselinesOf(History()).size(), 2u);
  const char* nows[] = {"Mon 04 Jan 2027 00:00:00", "Mon 11 Jan 2027 00:00:00"};
  for (int week = 1; week <= 2; ++week) {
    SCOPED_TRACE(week);
    WriteBoard({User("Ann", 150 + 100 * week), User("Bob", 50 + week)});
    const std::int64_t now = kT + 7 * week * kDay;
    EXPECT_EQ(RunAt(now, kWeekLists),
              AheadWarning("week", "Tue 01 Feb 2028 00:00:00", nows[week - 1]));
    EXPECT_EQ(Shown("W.TXT"), "this week|||the history is ahead of the clock\n0\n");
    EXPECT_EQ(Shown("L.TXT"), "last week|||the history is ahead of the clock\n0\n");
    EXPECT_EQ(ReadFile(History()), history);
    Outcome check = RunProcess(At(now, kWeekLists, {"--check"}));
    EXPECT_EQ(check.exit_code, 0);
    for (const std::string& line : {
             "warning: " + AheadWarning("week", "Tue 01 Feb 2028 00:00:00", nows[week - 1])
                               .substr(std::strlen("moltnray: warning: ")),
             std::string("history takes: week: no new baseline (the history is ahead of the "
                         "clock)\n"),
             std::string("list 1 covers: this week: the history is ahead of the clock (a "
                         "baseline taken Tue 01 Feb 2028 00:00:00 is of a later week than the "
                         "run's time): an empty table\n"),
             std::string("list 2 covers: last week: the history is ahead of the clock (a "
                         "baseline taken Tue 01 Feb 2028 00:00:00 is of a later week than the "
                         "run's time): an empty table\n"),
             std::string("verdict: a run would work, with 1 warning above; room on the disk "
                         "is known only when written\n"),
         }) {
      EXPECT_NE(check.output.find(line), std::string::npos) << line << check.output;
    }
  }
  // Without --quiet the warning is there too, after the banner.
  Invocation loud = At(kT + 14 * kDay, kWeekLists);
  loud.arguments.erase(std::find(loud.arguments.begin(), loud.arguments.end(), "-q"));
  Outcome outcome = RunProcess(loud);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.console.substr(0, BannerText().size()), BannerText());
  EXPECT_NE(outcome.console.find(
                AheadWarning("week", "Tue 01 Feb 2028 00:00:00", "Mon 11 Jan 2027 00:00:00")),
            std::string::npos)
      << outcome.console;
  EXPECT_EQ(ReadFile(History()), history);
}

// The same runs, then the sysop's mend once the clock is right: the
// baseline of T + 400 days is dropped, T's is the current one again and
// this run takes the week's; the lists go on from T.
TEST_F(ClockAheadTest, TheSysopsMendDropsTheBaselinesAfterTheRunsTime) {
  WriteBoard({User("Ann", 100), User("Bob", 50)});
  RunAt(kT, kWeekLists);
  const std::vector<Baseline> first = BaselinesOf(History());
  ASSERT_EQ(first.size(), 1u);
  WriteBoard({User("Ann", 150), User("Bob", 50)});
  RunAt(kAhead, kWeekLists);
  WriteBoard({User("Ann", 250), User("Bob", 51)});
  RunAt(kT + 7 * kDay, kWeekLists);
  WriteBoard({User("Ann", 300), User("Bob", 61)});
  const std::int64_t mend = kT + 7 * kDay + 3600;  // Mon 04 Jan 2027 01:00
  // --check shows what the mend drops, and drops nothing.
  const std::string before = ReadFile(History());
  Outcome check = RunProcess(At(mend, kWeekLists, {"--check", "--drop-future-baselines"}));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  for (const char* line : {
           "history drops: week (current) taken Tue 01 Feb 2028 00:00:00, 2 users: taken after "
           "the run's time\n",
           "history takes: week: a new baseline, of the users as the run finds them\n",
           "list 2 covers: last week: from Mon 28 Dec 2026 00:00:00 to Mon 04 Jan 2027 "
           "01:00:00\n",
       }) {
    EXPECT_NE(check.output.find(line), std::string::npos) << line << check.output;
  }
  EXPECT_NE(check.output.find(": 2 baselines\n"), std::string::npos) << check.output;
  EXPECT_EQ(ReadFile(History()), before);

  EXPECT_EQ(RunAt(mend, kWeekLists, {"--drop-future-baselines"}),
            "moltnray: warning: " + History() +
                ": dropped its week baseline taken Tue 01 Feb 2028 00:00:00, later than the run's "
                "time, Mon 04 Jan 2027 01:00:00 (--drop-future-baselines); the week lists go on "
                "from the baselines before\n");
  EXPECT_EQ(Shown("W.TXT"), "this week|2027-01-04 01:00||since Mon 04 Jan 2027 01:00\n0\n");
  EXPECT_EQ(Shown("L.TXT"),
            "last week|2026-12-28 00:00|2027-01-04 01:00|28 Dec 00:00 to 04 Jan 01:00\n"
            "1|Ann|200\n"
            "2|Bob|11\n"
            "211\n");
  // T's baseline, byte for byte, is last week's.
  const std::vector<Baseline> mended = BaselinesOf(History());
  ASSERT_EQ(mended.size(), 2u);
  EXPECT_EQ(mended[0].taken_at, mend);
  Baseline moved = first[0];
  moved.previous = true;
  EXPECT_EQ(mended[1], moved);

  // Given again with the clock right, it drops nothing and changes nothing.
  const std::string history = ReadFile(History());
  EXPECT_EQ(RunAt(mend + 3600, kWeekLists, {"--drop-future-baselines"}), "");
  EXPECT_EQ(ReadFile(History()), history);
  // And the next week as ever.
  WriteBoard({User("Ann", 310), User("Bob", 61)});
  EXPECT_EQ(RunAt(kT + 14 * kDay, kWeekLists), "");
  EXPECT_EQ(Shown("L.TXT"),
            "last week|2027-01-04 01:00|2027-01-11 00:00|04 Jan 01:00 to 11 Jan 00:00\n"
            "1|Ann|10\n"
            "10\n");
}

// A clock put back within its week: the week's baseline is later than the
// run, in the run's own week. It is kept and the lists go on from it, as
// they always did, with a warning; put back into the week before, the
// baseline is of a later week.
// The baselines the mend drops are the old history's all the same: one
// that was changed on disk stops the run (65) with every file as it was,
// as for any baseline a replacing run does not carry.
TEST_F(ClockAheadTest, TheMendChecksTheBaselinesItDrops) {
  WriteBoard({User("Ann", 100), User("Bob", 50)});
  RunAt(kT, kWeekLists);
  WriteBoard({User("Ann", 150), User("Bob", 50)});
  RunAt(kAhead, kWeekLists);
  const std::string history = ReadFile(History());
  const std::vector<Baseline> baselines = BaselinesOf(History());
  ASSERT_EQ(baselines.size(), 2u);
  // The current one, of 2028: its first user's first byte, in its file.
  ASSERT_EQ(baselines[0].taken_at, kAhead);
  const std::string file = BaselineFile(History(), history, 0);
  std::string damaged = ReadFile(file);
  damaged[48] = static_cast<char>(damaged[48] ^ 0x01);
  WriteFile(file, damaged);
  const std::string week = ReadFile(dir / "W.TXT");
  Outcome outcome = RunProcess(At(kT + 7 * kDay, kWeekLists, {"--drop-future-baselines"}));
  EXPECT_EQ(outcome.exit_code, 65) << outcome.console;
  EXPECT_NE(outcome.console.find("a baseline's checksum does not match"), std::string::npos)
      << outcome.console;
  EXPECT_EQ(ReadFile(History()), history);
  EXPECT_EQ(ReadFile(file), damaged);
  EXPECT_EQ(ReadFile(dir / "W.TXT"), week);
}

TEST_F(ClockAheadTest, AClockPutBackWithinAWeekKeepsTheBaseline) {
  WriteBoard({User("Ann", 100)});
  RunAt(kT, kWeekLists);
  const std::int64_t monday = kT + 7 * kDay + 5 * 3600;  // Mon 04 Jan 2027 05:00
  WriteBoard({User("Ann", 130)});
  RunAt(monday, kWeekLists);
  const std::string history = ReadFile(History());
  WriteBoard({User("Ann", 170)});
  EXPECT_EQ(RunAt(monday - 3 * 3600, kWeekLists),
            "moltnray: warning: " + History() +
                ": the history is ahead of the clock: its week baseline taken Mon 04 Jan 2027 "
                "05:00:00 is later than the run's time, Mon 04 Jan 2027 02:00:00, in the same "
                "week; it is kept and the week lists go on from it" +
                kMend + "\n");
  EXPECT_EQ(Shown("W.TXT"),
            "this week|2027-01-04 05:00||since Mon 04 Jan 2027 05:00\n1|Ann|40\n40\n");
  EXPECT_EQ(Shown("L.TXT"),
            "last week|2026-12-28 00:00|2027-01-04 05:00|28 Dec 00:00 to 04 Jan 05:00\n"
            "1|Ann|30\n30\n");
  EXPECT_EQ(ReadFile(History()), history);
  // Sun 03 Jan 2027 23:00: the week before the baseline's.
  EXPECT_EQ(RunAt(kT + 7 * kDay - 3600, kWeekLists),
            AheadWarning("week", "Mon 04 Jan 2027 05:00:00", "Sun 03 Jan 2027 23:00:00"));
  EXPECT_EQ(Shown("W.TXT"), "this week|||the history is ahead of the clock\n0\n");
  EXPECT_EQ(ReadFile(History()), history);
  // With the mend at that time, the week's baseline goes and the one of T
  // is the current one again: Sunday is in its week.
  RunAt(kT + 7 * kDay - 3600, kWeekLists, {"--drop-future-baselines"});
  EXPECT_EQ(Shown("W.TXT"),
            "this week|2026-12-28 00:00||since Mon 28 Dec 2026 00:00\n1|Ann|70\n70\n");
  const std::vector<Baseline> left = BaselinesOf(History());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].taken_at, kT);
}

// Each kind of period: a baseline of a later day, week, month or year than
// the run's is kept, and the kind's lists of the period under way and of
// the last one say so.
TEST_F(ClockAheadTest, EachKindOfPeriod) {
  const struct {
    const char* kind;
    std::int64_t next;  // a run in the next period after T's
    const char* now;
  } cases[] = {
      {"day", kT + kDay, "Tue 29 Dec 2026 00:00:00"},
      {"week", kT + 7 * kDay, "Mon 04 Jan 2027 00:00:00"},
      {"month", kT + 4 * kDay, "Fri 01 Jan 2027 00:00:00"},
      {"year", kT + 4 * kDay + 3600, "Fri 01 Jan 2027 01:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    ::unlink(History().c_str());
    const std::string kind = c.kind;
    const std::vector<std::string> lists = {"10", "U:" + kind,     "P.TXT",
                                            "10", "U:last" + kind, "L.TXT"};
    WriteBoard({User("Ann", 100)});
    RunAt(kT, lists);
    RunAt(kAhead, lists);
    const std::string history = ReadFile(History());
    WriteBoard({User("Ann", 200)});
    EXPECT_EQ(RunAt(c.next, lists), AheadWarning(kind, "Tue 01 Feb 2028 00:00:00", c.now));
    const std::string phrase = kind == "day" ? "today" : "this " + kind;
    const std::string last = kind == "day" ? "yesterday" : "last " + kind;
    EXPECT_EQ(Shown("P.TXT"), phrase + "|||the history is ahead of the clock\n0\n");
    EXPECT_EQ(Shown("L.TXT"), last + "|||the history is ahead of the clock\n0\n");
    EXPECT_EQ(ReadFile(History()), history);
  }
}

// A kind ahead of the clock holds back no other: the month takes its new
// baseline while the week's, from T + 400 days, are copied as they were.
TEST_F(ClockAheadTest, OtherKindsGoOn) {
  const std::vector<std::string> lists = {"10",    "U:week", "W.TXT",       "10",    "U:month",
                                          "M.TXT", "10",     "U:lastmonth", "LM.TXT"};
  WriteBoard({User("Ann", 100)});
  RunAt(kT, lists);
  RunAt(kAhead, {"10", "U:week", "W.TXT"});
  const std::vector<Baseline> before = BaselinesOf(History());
  ASSERT_EQ(before.size(), 3u);  // week (T + 400 days, T), month (T)
  WriteBoard({User("Ann", 160)});
  const std::int64_t now = kT + 7 * kDay;  // Mon 04 Jan 2027: a new month
  EXPECT_EQ(RunAt(now, lists),
            AheadWarning("week", "Tue 01 Feb 2028 00:00:00", "Mon 04 Jan 2027 00:00:00"));
  EXPECT_EQ(Shown("W.TXT"), "this week|||the history is ahead of the clock\n0\n");
  EXPECT_EQ(Shown("M.TXT"), "this month|2027-01-04 00:00||since Mon 04 Jan 2027 00:00\n0\n");
  EXPECT_EQ(Shown("LM.TXT"),
            "last month|2026-12-28 00:00|2027-01-04 00:00|28 Dec 00:00 to 04 Jan 00:00\n"
            "1|Ann|60\n60\n");
  const std::vector<Baseline> after = BaselinesOf(History());
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
  EXPECT_EQ(after[2].kind, 3);
  EXPECT_EQ(after[2].taken_at, now);
  Baseline month = before[2];
  month.previous = true;
  EXPECT_EQ(after[3], month);
}

// The mend drops every kind's baselines taken after the run's time, those
// of kinds the run lists nothing of too; the others stay as they were.
TEST_F(ClockAheadTest, TheMendDropsFromEveryKind) {
  WriteBoard({User("Ann", 100)});
  RunAt(kT, {"10", "U:day", "D.TXT", "10", "U:week", "W.TXT", "10", "U:year", "Y.TXT"});
  const std::vector<Baseline> first = BaselinesOf(History());
  ASSERT_EQ(first.size(), 3u);  // day, week, year of T
  RunAt(kAhead, {"10", "U:day", "D.TXT", "10", "U:week", "W.TXT"});
  const std::int64_t mend = kT + 7 * kDay;
  const std::string console = RunAt(mend, {"10", "U:week", "W.TXT"}, {"--drop-future-baselines"});
  EXPECT_EQ(console,
            "moltnray: warning: " + History() +
                ": dropped its day baseline taken Tue 01 Feb 2028 00:00:00, later than the run's "
                "time, Mon 04 Jan 2027 00:00:00 (--drop-future-baselines); the day lists go on "
                "from the baselines before\n"
                "moltnray: warning: " +
                History() +
                ": dropped its week baseline taken Tue 01 Feb 2028 00:00:00, later than the run's "
                "time, Mon 04 Jan 2027 00:00:00 (--drop-future-baselines); the week lists go on "
                "from the baselines before\n");
  const std::vector<Baseline> left = BaselinesOf(History());
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(left[0], first[0]);  // the day of T, current again
  EXPECT_EQ(left[1].kind, 2);
  EXPECT_EQ(left[1].taken_at, mend);
  Baseline week = first[1];
  week.previous = true;
  EXPECT_EQ(left[2], week);
  EXPECT_EQ(left[3], first[2]);  // the year's, never ahead
}

// The mend acts on the history of the period lists: without one it is a
// wrong command line, and nothing is made.
TEST_F(ClockAheadTest, TheMendNeedsAHistoryOfPeriodLists) {
  WriteBoard({User("Ann", 100)});
  const std::string line =
      "moltnray: --drop-future-baselines drops baselines of the --history of lists of a period: "
      "give it with --history and a MODE such as U:week\n";
  for (const std::vector<std::string>& arguments : {
           std::vector<std::string>{"--drop-future-baselines", "1", "10", "U", dir / "B.TXT"},
           std::vector<std::string>{"--drop-future-baselines", "--history", History(), "1", "10",
                                    "U", dir / "B.TXT"},
       }) {
    Outcome outcome = RunProcess(Run(arguments));
    EXPECT_EQ(outcome.exit_code, 64);
    EXPECT_EQ(outcome.console, BannerText() + line);
    EXPECT_FALSE(FileExists(dir / "B.TXT"));
    EXPECT_FALSE(FileExists(History()));
  }
}

// SOURCE_DATE_EPOCH that is no time the calendar can show stops a run that
// uses its time, as a wrong command line; a run that does not use it
// leaves it unread, as ever.
TEST_F(ClockAheadTest, ASourceDateEpochThatIsNoTime) {
  WriteBoard({User("Ann", 100)});
  WriteFile(dir / "date.tpl", "%%header\nMade {date}.\n%%row\n{rank}\n");
  WriteFile(dir / "time.tpl", "%%row\n{rank}\n%%footer\nAt {time}.\n");
  const std::vector<std::string> users = {"1", "10", "U", dir / "B.TXT"};
  const std::vector<std::string> uses[] = {
      {"--history", History(), "1", "10", "U:week", dir / "B.TXT"},
      {"--log", dir / "run.log", "1", "10", "U", dir / "B.TXT"},
      {"--template", dir / "date.tpl", "1", "10", "U", dir / "B.TXT"},
      {"--template", dir / "time.tpl", "1", "10", "U", dir / "B.TXT"},
  };
  // A run of the built-in art uses no time.
  Invocation plain = Run(users);
  ASSERT_EQ(RunProcess(plain).exit_code, 0);
  const std::string bulletin = ReadFile(dir / "B.TXT");
  const std::string banner = BannerText();
  const std::string why =
      "' is no time the run can use: set it to a whole number of seconds since 1970-01-01 00:00 "
      "UTC, up to the year 9999, or leave it unset\n";
  for (const char* value : {"abc", "-1", "999999999999999999", "1798416000x", "1.5", " 1798416000",
                            "+1798416000", "1e9", "253402300800", "9999999999999999999"}) {
    SCOPED_TRACE(value);
    for (const std::vector<std::string>& arguments : uses) {
      ::unlink((dir / "B.TXT").c_str());
      Invocation run = Run(arguments);
      run.environment["SOURCE_DATE_EPOCH"] = value;
      run.environment["TZ"] = "UTC";
      Outcome outcome = RunProcess(run);
      EXPECT_EQ(outcome.exit_code, 64) << arguments[0];
      EXPECT_EQ(outcome.console, banner + "moltnray: SOURCE_DATE_EPOCH '" + value + why);
      EXPECT_EQ(outcome.output, "");
      EXPECT_FALSE(FileExists(dir / "B.TXT"));
      EXPECT_FALSE(FileExists(History()));
      EXPECT_FALSE(FileExists(History() + ".lock"));
      // --check says so, and its exit code.
      run.arguments.insert(run.arguments.begin(), "--check");
      Outcome check = RunProcess(run);
      EXPECT_EQ(check.exit_code, 64);
      EXPECT_NE(check.output.find("verdict: a run would stop: moltnray: SOURCE_DATE_EPOCH '"),
                std::string::npos)
          << check.output;
    }
    Invocation unused = Run(users);
    unused.environment["SOURCE_DATE_EPOCH"] = value;
    ASSERT_EQ(RunProcess(unused).exit_code, 0);
    EXPECT_EQ(ReadFile(dir / "B.TXT"), bulletin);
  }
  // The ends of the calendar, and an empty one, which is none.
  const struct {
    const char* value;
    const char* since;
  } ends[] = {
      {"0", "since Thu 01 Jan 1970 00:00"},
      {"253402300799", "since Fri 31 Dec 9999 23:59"},
  };
  for (const auto& end : ends) {
    ::unlink(History().c_str());
    Invocation run = Run({"--history", History(), "1", "10", "U:week", dir / "B.TXT"});
    run.environment["SOURCE_DATE_EPOCH"] = end.value;
    run.environment["TZ"] = "UTC";
    ASSERT_EQ(RunProcess(run).exit_code, 0) << end.value;
    EXPECT_NE(ReadFile(dir / "B.TXT").find(end.since), std::string::npos) << end.value;
  }
  Invocation empty = Run({"--history", History(), "1", "10", "U:week", dir / "B.TXT"});
  empty.environment["SOURCE_DATE_EPOCH"] = "";
  EXPECT_EQ(RunProcess(empty).exit_code, 0);
}

}  // namespace
