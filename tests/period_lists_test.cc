// Lists of a period, as a sysop meets them: runs at chosen moments
// (SOURCE_DATE_EPOCH, TZ), users.dat changing between them, and the history
// file that keeps the users' numbers as each period began.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "board_fixture.h"

namespace {

// Moments in UTC, the zone of these runs.
constexpr std::int64_t kMon07Dec0430 = 1796617800;  // Mon 07 Dec 2026 04:30
constexpr std::int64_t kWed09Dec1000 = 1796810400;  // Wed 09 Dec 2026 10:00
constexpr std::int64_t kSun13Dec0900 = 1797152400;  // Sun 13 Dec 2026 09:00
constexpr std::int64_t kMon14Dec0430 = 1797222600;  // Mon 14 Dec 2026 04:30
constexpr std::int64_t kWed16Dec1200 = 1797422400;  // Wed 16 Dec 2026 12:00
constexpr std::int64_t kWed30Dec1200 = kWed16Dec1200 + 14 * 86400;
constexpr std::int64_t kThu31Dec2300 = 1798758000;  // Thu 31 Dec 2026 23:00
constexpr std::int64_t kFri01Jan0030 = 1798763400;  // Fri 01 Jan 2027 00:30

// Every fact a period bulletin has, one line each, CR LF dropped.
const char kFactsTemplate[] =
    "%%header\n"
    "{period}|{since:%Y-%m-%d %H:%M}|{until:%Y-%m-%d %H:%M}|{covers}\n"
    "%%row\n"
    "{rank}|{name}|{first}|{second}|{uploaded}|{downloaded}|{calls}|{messages}\n"
    "%%footer\n"
    "{total_uploaded}|{total_downloaded}|{total_calls}|{total_messages}\n";

board::BoardUser User(const std::string& name, double uploaded, int calls = 0) {
  return {name, "here", calls, 0, uploaded, 0.0};
}

// The name of the file of baseline `i` of a history's directory file
// (version 3): 16 bytes at 40 + 48 i + 32, NUL-padded.
std::string FileNameAt(const std::string& history, std::size_t i) {
  const std::string name = history.substr(40 + 48 * i + 32, 16);
  return name.substr(0, name.find('\0'));
}

// The history's baseline files (MOLTNRAY.W00 and the like) in `directory`.
std::vector<std::string> BaselineFiles(const std::string& directory) {
  std::vector<std::string> names;
  for (const std::string& name : ListDirectory(directory)) {
    if (name.size() == 12 && name.rfind("MOLTNRAY.", 0) == 0 && name != "MOLTNRAY.HST") {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PeriodListsTest : public BoardTest {
 protected:
  void SetUp() override { WriteFile(Template(), kFactsTemplate); }

  std::string History() const { return dir / "MOLTNRAY.HST"; }
  std::string Template() const { return dir / "facts.tpl"; }

  // A run at `time` with the facts template and the history.
  Invocation At(std::int64_t time, std::vector<std::string> lists,
                std::vector<std::string> options = {}) const {
    std::vector<std::string> arguments = {"--template", Template(), "--history", History()};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return PeriodRun(time, std::move(arguments), lists);
  }

  // Runs and expects it to work.
  void RunAt(std::int64_t time, std::vector<std::string> lists,
             std::vector<std::string> options = {}) const {
    Outcome outcome = RunProcess(At(time, std::move(lists), std::move(options)));
    ASSERT_EQ(outcome.exit_code, 0) << outcome.console << outcome.output;
  }

  // A bulletin's lines without their CR.
  std::string Shown(const std::string& name) const { return ShownBulletin(name); }
};

TEST_F(PeriodListsTest, AWeekUnderWayAndTheLastCompleteOne) {
  WriteBoard({User("Ann", 100), User("Bob", 50), User("Cy", 0)});
  const std::vector<std::string> lists = {"10", "U:week",     "WEEK.TXT",
                                          "10", "U:lastweek", "LAST.TXT"};
  // The first run: the history begins, its week is under way from now.
  RunAt(kMon07Dec0430, lists);
  EXPECT_EQ(Shown("WEEK.TXT"),
            "this week|2026-12-07 04:30||since Mon 07 Dec 2026 04:30\n"
            "0|0|0|0\n");
  EXPECT_EQ(Shown("LAST.TXT"),
            "last week|2026-12-07 04:30||last week is not complete yet\n"
            "0|0|0|0\n");
  // In the week: what each did since; a user who did nothing has no row, a
  // new one counts from zero.
  WriteBoard({User("Ann", 300, 2), User("Bob", 50), User("Cy", 10), User("Dee", 5, 1)});
  RunAt(kWed09Dec1000, lists);
  EXPECT_EQ(Shown("WEEK.TXT"),
            "this week|2026-12-07 04:30||since Mon 07 Dec 2026 04:30\n"
            "1|Ann|200|0|200|0|2|0\n"
            "2|Cy|10|0|10|0|0|0\n"
            "3|Dee|5|0|5|0|1|0\n"
            "215|0|3|0\n");
  // The next week's first run: last week is complete, this one begins.
  const std::string first_week = ReadFile(History());
  ASSERT_EQ(BaselineFiles(dir.path), std::vector<std::string>{"MOLTNRAY.W00"});
  const std::string first_baseline = ReadFile(dir / "MOLTNRAY.W00");
  WriteBoard({User("Ann", 400, 3), User("Bob", 80), User("Cy", 10), User("Dee", 5, 1)});
  RunAt(kMon14Dec0430, lists);
  // The week's first baseline (3 users after its file's header of 48 bytes;
  // the history a header of 40 bytes and one directory entry of 48) is now
  // the previous one, its file as it was; the new one (4 users) has a file
  // of its own, and the directory two entries, the new one first.
  ASSERT_EQ(first_week.size(), 40u + 48u);
  ASSERT_EQ(first_baseline.size(), 48u + 3 * 32u);
  const std::string second_week = ReadFile(History());
  ASSERT_EQ(second_week.size(), 40u + 2 * 48u);
  EXPECT_EQ(FileNameAt(second_week, 0), "MOLTNRAY.W01");
  EXPECT_EQ(FileNameAt(second_week, 1), "MOLTNRAY.W00");
  EXPECT_EQ(ReadFile(dir / "MOLTNRAY.W00"), first_baseline);
  EXPECT_EQ(ReadFile(dir / "MOLTNRAY.W01").size(), 48u + 4 * 32u);
  const std::string last_week =
      "last week|2026-12-07 04:30|2026-12-14 04:30|07 Dec 04:30 to 14 Dec 04:30\n"
      "1|Ann|300|0|300|0|3|0\n"
      "2|Bob|30|0|30|0|0|0\n"
      "3|Cy|10|0|10|0|0|0\n"
      "4|Dee|5|0|5|0|1|0\n"
      "345|0|4|0\n";
  EXPECT_EQ(Shown("LAST.TXT"), last_week);
  EXPECT_EQ(Shown("WEEK.TXT"),
            "this week|2026-12-14 04:30||since Mon 14 Dec 2026 04:30\n"
            "0|0|0|0\n");
  // Later that week: no new baseline, the history is not written again.
  const std::string history = ReadFile(History());
  WriteBoard({User("Ann", 450, 3), User("Bob", 80), User("Cy", 10), User("Dee", 5, 1)});
  RunAt(kWed16Dec1200, lists);
  EXPECT_EQ(ReadFile(History()), history);
  EXPECT_EQ(Shown("LAST.TXT"), last_week);
  EXPECT_EQ(Shown("WEEK.TXT"),
            "this week|2026-12-14 04:30||since Mon 14 Dec 2026 04:30\n"
            "1|Ann|50|0|50|0|0|0\n"
            "50|0|0|0\n");
  // Two weeks without a run: last week had no run at its start.
  RunAt(kWed30Dec1200, lists);
  EXPECT_EQ(Shown("LAST.TXT"),
            "last week|2026-12-30 12:00||last week had no run at its start\n"
            "0|0|0|0\n");
  // The week's current and previous baselines alone, 32 bytes a user each:
  // the one no longer kept is removed.
  EXPECT_EQ(ReadFile(History()).size(), 40u + 2 * 48u);
  EXPECT_EQ(BaselineFiles(dir.path), (std::vector<std::string>{"MOLTNRAY.W01", "MOLTNRAY.W02"}));
  for (const std::string& name : BaselineFiles(dir.path)) {
    EXPECT_EQ(ReadFile(dir / name).size(), 48u + 4 * 32u);
  }
}

TEST_F(PeriodListsTest, UsersAreMatchedByNameWhereverTheirRecordsStand) {
  WriteBoard({User("Ann", 100), User("Bob", 200), User("Sam", 10), User("Sam", 1000),
              User("Zed", 500), User("Old Name", 50)});
  const std::vector<std::string> lists = {"10", "U:day", "DAY.TXT"};
  RunAt(kWed09Dec1000, lists, {"--exclude", "ann"});
  // Packed (records moved), Zed deleted, Bob's counter reset, a rename, a
  // new user; of the two Sams the first is still the first.
  WriteBoard({User(" sam ", 15), User("BOB", 150), User("Ann", 130), User("Sam", 1100),
              User("New Name", 60), User("Eve", 7)});
  RunAt(kWed09Dec1000 + 3600, lists, {"--exclude", "ann"});
  EXPECT_EQ(Shown("DAY.TXT"),
            "today|2026-12-09 10:00||since Wed 09 Dec 2026 10:00\n"
            "1|BOB|150|0|150|0|0|0\n"
            "2|Sam|100|0|100|0|0|0\n"
            "3|New Name|60|0|60|0|0|0\n"
            "4|Eve|7|0|7|0|0|0\n"
            "5| sam |5|0|5|0|0|0\n"
            // Ann is in no row, and in the totals.
            "352|0|0|0\n");
}

TEST_F(PeriodListsTest, EachPeriodKindRollsOverAtItsOwnStart) {
  WriteBoard({User("Ann", 100)});
  const std::vector<std::string> lists = {"5",      "U:day", "D.TXT",   "5",          "U:week",
                                          "W.TXT",  "5",     "U:month", "M.TXT",      "5",
                                          "U:year", "Y.TXT", "5",       "U:lastyear", "LY.TXT"};
  RunAt(kThu31Dec2300, lists);
  WriteBoard({User("Ann", 130)});
  // Half past midnight of a new year: a new day, month and year, the same
  // week (it began on Monday the 28th).
  RunAt(kFri01Jan0030, lists);
  EXPECT_EQ(Shown("D.TXT"), "today|2027-01-01 00:30||since Fri 01 Jan 2027 00:30\n0|0|0|0\n");
  EXPECT_EQ(Shown("M.TXT"), "this month|2027-01-01 00:30||since Fri 01 Jan 2027 00:30\n0|0|0|0\n");
  EXPECT_EQ(Shown("Y.TXT"), "this year|2027-01-01 00:30||since Fri 01 Jan 2027 00:30\n0|0|0|0\n");
  EXPECT_EQ(Shown("W.TXT"),
            "this week|2026-12-31 23:00||since Thu 31 Dec 2026 23:00\n"
            "1|Ann|30|0|30|0|0|0\n30|0|0|0\n");
  EXPECT_EQ(Shown("LY.TXT"),
            "last year|2026-12-31 23:00|2027-01-01 00:30|31 Dec 23:00 to 01 Jan 00:30\n"
            "1|Ann|30|0|30|0|0|0\n30|0|0|0\n");
}

// Local days, not 86,400 seconds: the day summer time ends in Berlin has 25
// hours, and runs 24 hours apart on it are of one day.
TEST_F(PeriodListsTest, ADayOfTwentyFiveHoursIsOneDay) {
  if (!FileExists("/usr/share/zoneinfo/Europe/Berlin")) GTEST_SKIP() << "no zone Europe/Berlin";
  WriteBoard({User("Ann", 100)});
  const std::int64_t sun25Oct0030 = 1792881000;                     // Sun 25 Oct 2026 00:30 CEST
  for (std::int64_t time : {sun25Oct0030, sun25Oct0030 + 86400}) {  // 23:30 CET that day
    Invocation run = At(time, {"5", "U:day", "D.TXT"});
    run.environment["TZ"] = "Europe/Berlin";
    ASSERT_EQ(RunProcess(run).exit_code, 0);
    WriteBoard({User("Ann", 160)});
  }
  EXPECT_EQ(Shown("D.TXT"),
            "today|2026-10-25 00:30||since Sun 25 Oct 2026 00:30\n"
            "1|Ann|60|0|60|0|0|0\n60|0|0|0\n");
}

TEST_F(PeriodListsTest, AWeekMayBeginOnSunday) {
  WriteBoard({User("Ann", 100)});
  for (const char* start : {"monday", "sunday"}) {
    SCOPED_TRACE(start);
    ::unlink(History().c_str());
    RunAt(kMon07Dec0430, {"5", "U:week", "W.TXT"}, {"--week-start", start});
    RunAt(kSun13Dec0900, {"5", "U:week", "W.TXT"}, {"--week-start", start});
    const bool sunday = std::string(start) == "sunday";
    EXPECT_EQ(Shown("W.TXT").substr(0, 27),
              sunday ? "this week|2026-12-13 09:00|" : "this week|2026-12-07 04:30|");
  }
}

// The history's number at a literal offset, little-endian.
std::uint64_t NumberAt(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  }
  return value;
}

// The header's checksum (bytes 24 to 31) made again, as docs/history-file.md
// tells: of bytes 0 to 23 and the directory, 64-bit words.
void Resum(std::string& bytes) {
  const std::size_t directory = 40 * NumberAt(bytes, 12, 4);
  std::uint64_t sum = 0xcbf29ce484222325u;
  for (std::size_t at = 0; at < 32 + directory; at += 8) {
    if (at == 24) continue;
    sum = (sum ^ NumberAt(bytes, at, 8)) * 0x100000001b3u;
  }
  for (int i = 0; i < 8; ++i)
    bytes[24 + static_cast<std::size_t>(i)] = static_cast<char>(sum >> (8 * i));
}

// The history of `history`'s directory file and the baseline files beside
// it in `directory` as a moltnray before version 3 kept it, in one file:
// version 1 (no week start), its baselines' entries after a directory of
// 40 bytes each from 32.
std::string SingleFileHistory(const std::string& history, const std::string& directory) {
  const std::size_t count = NumberAt(history, 12, 4);
  std::string out = history.substr(0, 8);
  auto append = [&out](std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
  };
  append(1, 4);
  append(count, 4);
  append(0, 8);
  append(0, 8);
  std::string data;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = 40 + 48 * i;
    const std::string users = ReadFile(directory + "/" + FileNameAt(history, i)).substr(48);
    std::uint64_t sum = 0xcbf29ce484222325u;
    for (std::size_t at = 0; at < users.size(); at += 8) {
      sum = (sum ^ NumberAt(users, at, 8)) * 0x100000001b3u;
    }
    out += history.substr(entry, 8);
    append(NumberAt(history, entry + 8, 8), 8);
    append(NumberAt(history, entry + 16, 8), 8);
    append(32 + 40 * count + data.size(), 8);
    append(sum, 8);
    data += users;
  }
  Resum(out);
  return out + data;
}

// A history keeps the week start of its week baselines (version 3, byte 16:
// 1 Monday, 7 Sunday): a run with lists of a week and another week start
// stops before anything is written, one that covers no week goes on.
TEST_F(PeriodListsTest, OneHistoryHasOneWeekStart) {
  WriteBoard({User("Ann", 100)});
  const std::vector<std::string> weeks = {"5", "U:week", "W.TXT", "5", "U:lastweek", "L.TXT"};
  RunAt(kMon07Dec0430, weeks);
  std::string made = ReadFile(History());
  EXPECT_EQ(NumberAt(made, 8, 4), 3u);
  EXPECT_EQ(NumberAt(made, 16, 4), 1u);
  WriteBoard({User("Ann", 300)});
  for (const char* name : {"W.TXT", "L.TXT"}) WriteFile(dir / name, "earlier\r\n");
  // A Sunday run in the week that began on Monday would end it today.
  for (bool check : {false, true}) {
    std::vector<std::string> options = {"--week-start", "sunday"};
    if (check) options.push_back("--check");
    Outcome outcome = RunProcess(At(kSun13Dec0900, weeks, options));
    EXPECT_EQ(outcome.exit_code, 64) << outcome.console << outcome.output;
    const std::string line = History() +
                             ": its weeks start on Monday (--week-start monday), this run's on "
                             "Sunday (--week-start sunday); the runs of one history need one "
                             "week start";
    if (check) {
      EXPECT_NE(outcome.output.find(line), std::string::npos) << outcome.output;
    } else {
      EXPECT_EQ(outcome.console, BannerText() + "moltnray: " + line + "\n");
    }
    EXPECT_EQ(ReadFile(History()), made);
    for (const char* name : {"W.TXT", "L.TXT"}) EXPECT_EQ(ReadFile(dir / name), "earlier\r\n");
  }
  // Lists of a month need no week start: the record is kept as it was.
  RunAt(kWed09Dec1000, {"5", "U:month", "M.TXT"}, {"--week-start", "sunday"});
  made = ReadFile(History());
  EXPECT_EQ(NumberAt(made, 16, 4), 1u);
  EXPECT_EQ(NumberAt(made, 12, 4), 2u);  // the week's baseline and the month's
  // A history made before the record (version 1, byte 16 zero, every
  // baseline in its one file) takes the week start of the first run with
  // lists of a week, written at once though no baseline is taken; its
  // baselines as they were, each in a file of its own (version 3).
  const std::string before_record = SingleFileHistory(made, dir.path);
  for (const std::string& name : BaselineFiles(dir.path)) ::unlink((dir / name).c_str());
  WriteFile(History(), before_record);
  // (Wednesday's week from Sunday began on the 6th: before the week's
  // baseline of Monday the 7th.)
  Outcome check =
      RunProcess(At(kWed09Dec1000 + 3600, weeks, {"--week-start", "sunday", "--check"}));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  for (const char* fact :
       {"history takes: week: no new baseline (the current one is of this week)\n",
        "history weeks: start on Sunday (--week-start sunday): not recorded yet, the run records "
        "it\n"}) {
    EXPECT_NE(check.output.find(fact), std::string::npos) << fact << check.output;
  }
  EXPECT_EQ(ReadFile(History()), before_record);
  RunAt(kWed09Dec1000 + 3600, weeks, {"--week-start", "sunday"});
  const std::string recorded = ReadFile(History());
  EXPECT_EQ(NumberAt(recorded, 8, 4), 3u);
  EXPECT_EQ(NumberAt(recorded, 12, 4), 2u);
  EXPECT_EQ(NumberAt(recorded, 16, 4), 7u);
  // Its identity, the one its baseline files carry, is the old header's
  // checksum.
  EXPECT_EQ(NumberAt(recorded, 24, 8), NumberAt(before_record, 24, 8));
  EXPECT_EQ(SingleFileHistory(recorded, dir.path).substr(32), before_record.substr(32));
  EXPECT_EQ(BaselineFiles(dir.path).size(), 2u);
  // From then on, Monday's runs stop.
  Outcome monday = RunProcess(At(kWed09Dec1000 + 7200, weeks));
  EXPECT_EQ(monday.exit_code, 64) << monday.console;
  EXPECT_NE(monday.console.find(": its weeks start on Sunday (--week-start sunday), this run's on "
                                "Monday (--week-start monday);"),
            std::string::npos)
      << monday.console;
  EXPECT_EQ(ReadFile(History()), recorded);
  // A history without week lists has no record.
  ::unlink(History().c_str());
  RunAt(kMon07Dec0430, {"5", "U:month", "M.TXT"});
  EXPECT_EQ(NumberAt(ReadFile(History()), 8, 4), 3u);
  EXPECT_EQ(NumberAt(ReadFile(History()), 16, 4), 0u);
}

TEST_F(PeriodListsTest, AWrongPeriodOrAMissingHistoryIsAWrongCommandLine) {
  WriteBoard({User("Ann", 100)});
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case cases[] = {
      {{"--history", History(), "1", "10", "U:fortnight", dir / "B.TXT"},
       "moltnray: invalid MODE 'U:fortnight' (a period after the colon is one of day, week, "
       "month, year, lastday, lastweek, lastmonth, lastyear)\n"},
      {{"--history", History(), "1", "10", "U:", dir / "B.TXT"},
       "moltnray: invalid MODE 'U:' (a period after the colon is one of day, week, month, year, "
       "lastday, lastweek, lastmonth, lastyear)\n"},
      {{"1", "10", "U", dir / "A.TXT", "10", "C:Week", dir / "B.TXT"},
       "moltnray: MODE 'C:Week' ranks a period: give --history FILE, where the runs keep each "
       "user's numbers as the period began\n"},
      {{"--history", dir / "A.TXT", "1", "10", "U:week", dir / "A.TXT"},
       "moltnray: " + dir / "A.TXT" + ": the same file as the history " + dir / "A.TXT" +
           "; a bulletin needs a file of its own\n"},
  };
  for (const Case& c : cases) {
    Outcome outcome = RunProcess(Run(c.arguments));
    EXPECT_EQ(outcome.exit_code, 64) << c.line;
    EXPECT_EQ(outcome.console, BannerText() + c.line);
    EXPECT_NE(::access(History().c_str(), F_OK), 0) << c.line;
  }
  // The history is the program's own: never a file the run reads, nor the log.
  WriteFile(dir / "names.txt", "Bob\n");
  const std::vector<std::string> owned[] = {
      {"--template", Template(), "--history", Template()},
      {"--exclude-file", dir / "names.txt", "--history", dir / "names.txt"},
      {"--log", dir / "run.log", "--history", dir / "run.log"},
      {"--history", dir / "users.dat"},
  };
  for (const std::vector<std::string>& options : owned) {
    WriteFile(dir / "run.log", "");
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"1", "10", "U:week", dir / "B.TXT"});
    const std::string before = ReadFile(options.back());
    Outcome outcome = RunProcess(Run(arguments));
    EXPECT_EQ(outcome.exit_code, 64) << options.back() << outcome.console;
    EXPECT_NE(outcome.console.find(": the same file as the "), std::string::npos)
        << outcome.console;
    EXPECT_EQ(ReadFile(options.back()), before);
    EXPECT_FALSE(FileExists(dir / "B.TXT"));
    // Nothing is made beside it either.
    EXPECT_FALSE(FileExists(options.back() + ".lock"));
  }
  Outcome wrong_start = RunProcess(Run({"--week-start", "friday", "1", "10", "U", dir / "B.TXT"}));
  EXPECT_EQ(wrong_start.exit_code, 64);
  // The letter before the colon is read as a MODE always was.
  RunAt(kMon07Dec0430, {"10", "Up:WEEK", "B.TXT"});
  EXPECT_EQ(Shown("B.TXT"), "this week|2026-12-07 04:30||since Mon 07 Dec 2026 04:30\n0|0|0|0\n");
  // A history without period lists is neither read nor made.
  ::unlink(History().c_str());
  RunAt(kMon07Dec0430, {"10", "U", "B.TXT"});
  EXPECT_NE(::access(History().c_str(), F_OK), 0);
}

TEST_F(PeriodListsTest, AFileThatIsNoHistoryIsLeftUntouched) {
  WriteBoard({User("Ann", 100)});
  RunAt(kMon07Dec0430, {"5", "U:week", "W.TXT"});
  const std::string made = ReadFile(History());
  std::string changed = made;
  changed[made.size() - 3] ^= 1;  // a baseline's file name
  std::string newer = made;
  newer[8] = 4;  // the version
  struct Case {
    const char* name;
    std::string bytes;
    std::string words;
  };
  const Case cases[] = {
      {"a text file", "name,uploads\nAnn,100\n", "not a moltnray history"},
      {"another program's data", "\x89PNG\r\n\x1a\n" + std::string(40, '\0'),
       "not a moltnray history"},
      {"cut short", made.substr(0, made.size() - 8), "cut short"},
      {"changed", changed, "changed"},
      {"newer", newer, "newer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(History(), c.bytes);
    WriteFile(dir / "W.TXT", "earlier\r\n");
    Outcome outcome = RunProcess(At(kWed09Dec1000, {"5", "U:week", "W.TXT"}));
    EXPECT_EQ(outcome.exit_code, 65);
    EXPECT_NE(outcome.console.find("moltnray: " + History() + ": "), std::string::npos)
        << outcome.console;
    EXPECT_NE(outcome.console.find(c.words), std::string::npos) << outcome.console;
    // Moved aside, not removed: it may yet be mended.
    EXPECT_NE(outcome.console.find("move it aside to start the period lists afresh: mv " +
                                   History() + " " + History() + ".bad)"),
              std::string::npos)
        << outcome.console;
    EXPECT_EQ(ReadFile(History()), c.bytes);
    EXPECT_EQ(ReadFile(dir / "W.TXT"), "earlier\r\n");
    // --check tells the same, and its exit code.
    Invocation check = At(kWed09Dec1000, {"5", "U:week", "W.TXT"}, {"--check"});
    Outcome checked = RunProcess(check);
    EXPECT_EQ(checked.exit_code, 65);
    EXPECT_NE(checked.output.find(c.words), std::string::npos) << checked.output;
  }
}

// Every byte of a history of four baselines, each changed in turn, stops a
// run that reads or carries each of them before any file changes. One run
// takes no baseline: its lists read all four. The other takes the next
// week's: its lists read the week's current one and both of the month's,
// and the week's previous one is dropped.
TEST_F(PeriodListsTest, ADamagedBaselineStopsTheRunWhereverTheDamageIs) {
  constexpr std::int64_t kMon30Nov0430 = kMon07Dec0430 - 7 * 86400;
  WriteBoard({User("Ann", 100, 1)});
  const std::vector<std::string> lists = {"5", "U:week",  "W.TXT", "5", "U:lastweek",  "LW.TXT",
                                          "5", "U:month", "M.TXT", "5", "U:lastmonth", "LM.TXT"};
  RunAt(kMon30Nov0430, lists);
  WriteBoard({User("Ann", 150, 2)});
  RunAt(kMon07Dec0430, lists);
  const std::string made = ReadFile(History());
  // The week's current and previous, then the month's: four directory
  // entries of 48 bytes after the header's 40, each naming its file, of a
  // header of 48 bytes and one user.
  ASSERT_EQ(made.size(), 40u + 4 * 48u);
  const unsigned char places[4][2] = {{2, 0}, {2, 1}, {3, 0}, {3, 1}};
  std::vector<std::string> files = {History()};
  std::vector<std::string> bytes = {made};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(static_cast<unsigned char>(made[40 + 48 * i]), places[i][0]);
    EXPECT_EQ(static_cast<unsigned char>(made[41 + 48 * i]), places[i][1]);
    files.push_back(dir / FileNameAt(made, i));
    bytes.push_back(ReadFile(files.back()));
    ASSERT_EQ(bytes.back().size(), 48u + 32u);
  }
  WriteBoard({User("Ann", 400, 5)});
  const std::vector<std::string> bulletins = {"W.TXT", "LW.TXT", "M.TXT", "LM.TXT"};
  const std::vector<std::string> before = ListDirectory(dir.path);
  const std::int64_t runs[] = {kWed09Dec1000, kMon14Dec0430};
  for (std::size_t f = 0; f < files.size(); ++f) {
    for (std::size_t flip = 0; flip < 2 * bytes[f].size(); ++flip) {
      const std::size_t at = flip / 2;
      const int bit = flip % 2 == 0 ? 0x01 : 0x80;
      std::string damaged = bytes[f];
      damaged[at] = static_cast<char>(damaged[at] ^ bit);
      for (std::int64_t time : runs) {
        SCOPED_TRACE(files[f] + ": byte " + std::to_string(at) + " ^ " + std::to_string(bit) +
                     ", run at " + std::to_string(time));
        WriteFile(files[f], damaged);
        for (const std::string& name : bulletins) WriteFile(dir / name, "earlier\r\n");
        // --check too, in each baseline's first byte.
        const bool check = bit == 1 && f > 0 && at == 48;
        Outcome outcome = RunProcess(At(
            time, lists, check ? std::vector<std::string>{"--check"} : std::vector<std::string>{}));
        ASSERT_EQ(outcome.exit_code, 65) << outcome.console << outcome.output;
        EXPECT_NE((outcome.console + outcome.output)
                      .find((check ? "history: " : "moltnray: ") + History() + ": "),
                  std::string::npos)
            << outcome.console << outcome.output;
        for (std::size_t g = 0; g < files.size(); ++g) {
          ASSERT_EQ(ReadFile(files[g]), g == f ? damaged : bytes[g]);
        }
        for (const std::string& name : bulletins) ASSERT_EQ(ReadFile(dir / name), "earlier\r\n");
        ASSERT_EQ(ListDirectory(dir.path), before);
      }
    }
    WriteFile(files[f], bytes[f]);
  }
  // Undamaged, both work: the first leaves the history as it is.
  RunAt(kWed09Dec1000, lists);
  EXPECT_EQ(ReadFile(History()), made);
  EXPECT_EQ(Shown("LM.TXT").substr(0, 42), "last month|2026-11-30 04:30|2026-12-07 04:");
  RunAt(kMon14Dec0430, lists);
  EXPECT_NE(ReadFile(History()), made);
}

// An editor that saved the history added a line end: the line tells the
// size to cut it back to, and the file so cut is the history again, byte
// for byte.
TEST_F(PeriodListsTest, AHistoryAnEditorSavedIsToldHowToPutBack) {
  WriteBoard({User("Ann", 100), User("Bob", 10)});
  RunAt(kMon07Dec0430, {"5", "U:week", "W.TXT"});
  const std::string made = ReadFile(History());
  // A header of 40 bytes and a directory entry of 48 (the two users are in
  // the baseline's own file).
  ASSERT_EQ(made.size(), 88u);
  WriteFile(History(), made + "\n");
  WriteFile(dir / "W.TXT", "earlier\r\n");
  Outcome outcome = RunProcess(At(kWed09Dec1000, {"5", "U:week", "W.TXT"}));
  EXPECT_EQ(outcome.exit_code, 65);
  EXPECT_EQ(outcome.console,
            BannerText() + "moltnray: " + History() +
                ": a history with bytes after its last baseline; it is left as it is (its "
                "baselines end at byte 88: truncate -s 88 " +
                History() +
                " puts it back; or move it aside to start the period lists afresh: mv " +
                History() + " " + History() + ".bad)\n");
  EXPECT_EQ(ReadFile(History()), made + "\n");
  EXPECT_EQ(ReadFile(dir / "W.TXT"), "earlier\r\n");
  // Quiet, the same words once, with the command that asks --check.
  Outcome quiet = RunProcess(At(kWed09Dec1000, {"5", "U:week", "W.TXT"}, {"-q"}));
  EXPECT_EQ(quiet.exit_code, 65);
  const std::string words = "moltnray: " + History() + ": a history with bytes after its last";
  EXPECT_EQ(quiet.console.rfind(words, 0), 0u) << quiet.console;
  EXPECT_EQ(std::count(quiet.console.begin(), quiet.console.end(), '\n'), 1) << quiet.console;
  EXPECT_NE(quiet.console.find(".bad); see: "), std::string::npos) << quiet.console;
  ASSERT_EQ(::truncate(History().c_str(), 88), 0);
  EXPECT_EQ(ReadFile(History()), made);
  RunAt(kWed09Dec1000, {"5", "U:week", "W.TXT"});
  // A name the shell reads specially is quoted in the commands.
  const std::string odd = dir / "my history's.hst";
  WriteFile(odd, made + "\r\n");
  Outcome quoted = RunProcess(Run({"--history", odd, "1", "5", "U:week", dir / "W.TXT"}));
  EXPECT_EQ(quoted.exit_code, 65);
  const std::string shell = "'" + dir / "my history'\\''s.hst";
  EXPECT_NE(quoted.console.find("truncate -s 88 " + shell +
                                "' puts it back; or move it aside to "
                                "start the period lists afresh: mv " +
                                shell + "' " + shell + ".bad')"),
            std::string::npos)
      << quoted.console;
}

TEST_F(PeriodListsTest, AFullDiskWhileTheHistoryIsReplacedKeepsTheOldOne) {
  WriteBoard({User("Ann", 100), User("Bob", 10)});
  RunAt(kMon07Dec0430, {"5", "U:week", "W.TXT"});
  const std::string history = ReadFile(History());
  WriteFile(dir / "W.TXT", "earlier\r\n");
  WriteBoard({User("Ann", 300), User("Bob", 10)});
  for (const char* no_tmpfile : {"", "1"}) {
    Invocation invocation = At(kMon14Dec0430, {"5", "U:week", "W.TXT"});
    invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
    invocation.environment["MOLTNRAY_DISK_FULL_AFTER"] = "100";
    if (*no_tmpfile != '\0') invocation.environment["MOLTNRAY_NO_TMPFILE"] = "1";
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.exit_code, 101) << outcome.console;
    EXPECT_NE(outcome.output.find("Runtime error 101 at 0008:"), std::string::npos)
        << outcome.output;
    EXPECT_EQ(ReadFile(History()), history);
    EXPECT_EQ(ReadFile(dir / "W.TXT"), "earlier\r\n");
    std::vector<std::string> left = ListDirectory(dir.path);
    for (const std::string& name : left) EXPECT_EQ(name.find(".moltnray-"), std::string::npos);
  }
  // Where the history cannot be named from an unnamed file, its bytes are
  // copied to a named one: the same history.
  Invocation unlinked = At(kMon14Dec0430, {"5", "U:week", "W.TXT"});
  unlinked.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
  unlinked.environment["MOLTNRAY_NO_LINK"] = "1";
  ASSERT_EQ(RunProcess(unlinked).exit_code, 0);
  const std::string linked_history = ReadFile(History());
  WriteFile(History(), history);
  RunAt(kMon14Dec0430, {"5", "U:week", "W.TXT"});
  EXPECT_EQ(ReadFile(History()), linked_history);
}

// Nodes whose events start together, each with lists of its own period
// kinds, on one history: each run waits for its turn, so no run's
// baselines are lost to another's.
TEST_F(PeriodListsTest, RunsAtOnceOnOneHistoryKeepEveryBaseline) {
  WriteBoard({User("Ann", 100)});
  const char* periods[] = {"U:day", "U:week", "U:month", "U:year"};
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ::unlink(History().c_str());
    std::vector<Outcome> outcomes(4);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < 4; ++i) {
      Invocation run = At(kMon07Dec0430, {"5", periods[i], "B" + std::to_string(i) + ".TXT"});
      threads.emplace_back([&outcomes, run, i] { outcomes[i] = RunProcess(run); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Outcome& outcome : outcomes) ASSERT_EQ(outcome.exit_code, 0) << outcome.console;
    // Four current baselines, of one user each, each in its own file.
    const std::string history = ReadFile(History());
    ASSERT_EQ(history.size(), 40u + 4 * 48u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(ReadFile(dir / FileNameAt(history, i)).size(), 48u + 32u);
    }
  }
}

TEST_F(PeriodListsTest, CheckShowsTheHistoryAndChangesNothing) {
  WriteBoard({User("Ann", 100)});
  const std::vector<std::string> lists = {"5", "U:week", "W.TXT", "5", "U:lastweek", "L.TXT"};
  Outcome fresh = RunProcess(At(kMon07Dec0430, lists, {"--check"}));
  EXPECT_EQ(fresh.exit_code, 0);
  EXPECT_NE(fresh.output.find("history: " + History() + " is new: the run makes it"),
            std::string::npos)
      << fresh.output;
  EXPECT_NE(fresh.output.find("history weeks: start on Monday (--week-start monday): not "
                              "recorded yet, the run records it\n"),
            std::string::npos)
      << fresh.output;
  EXPECT_NE(::access(History().c_str(), F_OK), 0);
  EXPECT_NE(::access((History() + ".lock").c_str(), F_OK), 0);
  RunAt(kMon07Dec0430, lists);
  const std::string history = ReadFile(History());
  Outcome next_week = RunProcess(At(kMon14Dec0430, lists, {"--check"}));
  EXPECT_EQ(next_week.exit_code, 0);
  for (const char* line :
       {"history baseline: week (current) taken Mon 07 Dec 2026 04:30:00, 1 user\n",
        "history takes: week: a new baseline, of the users as the run finds them\n",
        "history weeks: start on Monday (--week-start monday), as it records\n",
        "list 1 covers: this week: from Mon 14 Dec 2026 04:30:00 to the run\n",
        "list 2 covers: last week: from Mon 07 Dec 2026 04:30:00 to Mon 14 Dec 2026 04:30:00\n"}) {
    EXPECT_NE(next_week.output.find(line), std::string::npos) << line << next_week.output;
  }
  EXPECT_EQ(ReadFile(History()), history);
  // Named, with why it is not used.
  const struct {
    std::vector<std::string> lists;
    const char* why;
  } unused_cases[] = {
      {{"5", "U", "W.TXT"}, "no list covers a period"},
      {{}, "no list is given"},
  };
  for (const auto& c : unused_cases) {
    Outcome unused = RunProcess(At(kMon14Dec0430, c.lists, {"--check"}));
    EXPECT_NE(
        unused.output.find("history: " + History() + " is neither read nor made: " + c.why + "\n"),
        std::string::npos)
        << unused.output;
  }
}

// A history deleted starts again with no baselines: --check says the run
// makes it, and the log's line of the run that made it says so.
TEST_F(PeriodListsTest, TheLogSaysWhenARunMadeTheHistory) {
  WriteBoard({User("Ann", 100)});
  const std::string log = dir / "top.log";
  const std::vector<std::string> lists = {"5", "U:week", "W.TXT"};
  const struct {
    std::int64_t time;
    bool deleted_before;
    const char* line;
  } runs[] = {
      {kMon07Dec0430, false,
       "2026-12-07 04:30:00 node 1: wrote $BOARD/W.TXT (0 rows); made the history "
       "$BOARD/MOLTNRAY.HST; exit 0\n"},
      {kMon14Dec0430, false, "2026-12-14 04:30:00 node 1: wrote $BOARD/W.TXT (0 rows); exit 0\n"},
      {kWed16Dec1200, true,
       "2026-12-16 12:00:00 node 1: wrote $BOARD/W.TXT (0 rows); made the history "
       "$BOARD/MOLTNRAY.HST; exit 0\n"},
  };
  std::string expected;
  for (const auto& run : runs) {
    if (run.deleted_before) {
      ASSERT_EQ(::unlink(History().c_str()), 0);
      Outcome checked = RunProcess(At(run.time, lists, {"--check"}));
      EXPECT_NE(checked.output.find("history: " + History() + " is new: the run makes it\n"),
                std::string::npos)
          << checked.output;
    }
    Outcome outcome = RunProcess(At(run.time, lists, {"--log", log}));
    ASSERT_EQ(outcome.exit_code, 0) << outcome.console;
    expected += run.line;
    EXPECT_EQ(WithBoardShown(ReadFile(log), dir.path), expected);
  }
}

TEST_F(PeriodListsTest, AnOrdinaryUserKeepsAHistoryToo) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as user 65534";
  WriteBoard({User("Ann", 100)});
  std::string board = dir / "nobody";
  ASSERT_EQ(::mkdir(board.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(board.c_str(), 0777), 0);
  std::string history = board + "/H.HST";
  for (std::int64_t time : {kMon07Dec0430, kMon14Dec0430}) {
    Invocation run = Run({"--history", history, "1", "5", "U:lastweek", board + "/L.TXT"});
    run.environment["SOURCE_DATE_EPOCH"] = std::to_string(time);
    run.environment["TZ"] = "UTC";
    Outcome outcome = RunProcess(AsNobody(run));
    ASSERT_EQ(outcome.exit_code, 0) << outcome.console;
  }
  struct stat facts {};
  ASSERT_EQ(::stat(history.c_str(), &facts), 0);
  EXPECT_EQ(facts.st_uid, 65534u);
  const std::string made = ReadFile(history);
  EXPECT_EQ(made.size(), 40u + 2 * 48u);
  for (std::size_t i = 0; i < 2; ++i) {
    struct stat baseline {};
    ASSERT_EQ(::stat((board + "/" + FileNameAt(made, i)).c_str(), &baseline), 0);
    EXPECT_EQ(baseline.st_uid, 65534u);
  }
  // Where the user may not make the lock beside it, the run stops before it
  // reads anything, and --check says so without making a file.
  const std::string closed = dir / "closed";
  ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(closed.c_str(), 0755), 0);
  const std::string locked_out = closed + "/H.HST";
  for (bool check : {true, false}) {
    std::vector<std::string> arguments = {"--history", locked_out, "1",
                                          "5",         "U:week",   board + "/W.TXT"};
    if (check) arguments.insert(arguments.begin(), "--check");
    Outcome outcome = RunProcess(AsNobody(Run(arguments)));
    EXPECT_EQ(outcome.exit_code, 5) << outcome.output << outcome.console;
    EXPECT_NE(outcome.output.find("Runtime error 005 at 0008:0001."), std::string::npos)
        << outcome.output;
    EXPECT_FALSE(FileExists(locked_out + ".lock"));
  }
}

// A run that stops with a wrong command line (64), at a file that is no
// history (65) or at the host's files makes no file at all: the lock is
// made only once the history's name has passed the table of the run's
// files and config.NODE and users.dat are found.
TEST_F(PeriodListsTest, ARunThatStopsBeforeItsTurnMakesNoFile) {
  WriteBoard({User("Ann", 100)});
  WriteFile(dir / "TOPULWK.TXT", "an earlier bulletin\r\n");
  struct Case {
    const char* how;
    std::vector<std::string> arguments;
    int exit_code;
    const char* moved;  // a host file moved away for the run
  };
  const Case cases[] = {
      {"the history is an existing bulletin",
       {"--history", dir / "TOPULWK.TXT", "1", "10", "U:week", dir / "TOPULWK.TXT"},
       65,
       nullptr},
      {"the history is a new bulletin",
       {"--history", dir / "NEWLIST.TXT", "1", "10", "U:week", dir / "NEWLIST.TXT"},
       64,
       nullptr},
      {"the history is a later list's new bulletin",
       {"--history", dir / "NEWLIST.TXT", "1", "10", "U:week", dir / "W.TXT", "10", "U",
        dir / "newlist.txt"},
       64,
       nullptr},
      {"the history's lock is a new bulletin",
       {"--history", History(), "1", "10", "U:week", History() + ".lock"},
       64,
       nullptr},
      {"two lists name one new bulletin",
       {"--history", History(), "1", "10", "U:week", dir / "NEW.TXT", "10", "U", dir / "new.txt"},
       64,
       nullptr},
      {"a bulletin is the template",
       {"--history", History(), "--template", Template(), "1", "10", "U:week", Template()},
       64,
       nullptr},
      {"a wrong period",
       {"--history", History(), "1", "10", "U:fortnight", dir / "W.TXT"},
       64,
       nullptr},
      {"config.1 is missing",
       {"--history", History(), "1", "10", "U:week", dir / "W.TXT"},
       2,
       "config.1"},
      {"users.dat is missing",
       {"--history", History(), "1", "10", "U:week", dir / "W.TXT"},
       1,
       "users.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::vector<std::string> before = ListDirectory(dir.path);
    if (c.moved != nullptr) ::rename((dir / c.moved).c_str(), (dir / "moved").c_str());
    Outcome outcome = RunProcess(Run(c.arguments));
    if (c.moved != nullptr) ::rename((dir / "moved").c_str(), (dir / c.moved).c_str());
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.console << outcome.output;
    EXPECT_EQ(ListDirectory(dir.path), before);
    EXPECT_EQ(ReadFile(dir / "TOPULWK.TXT"), "an earlier bulletin\r\n");
    // Each case on its own: whatever one made is gone before the next.
    for (const std::string& name : ListDirectory(dir.path)) {
      if (std::find(before.begin(), before.end(), name) == before.end())
        ::unlink((dir / name).c_str());
    }
  }
}

// A run killed while the history's new file has its own name (a file
// system without unnamed files, or between link and rename) leaves that
// file: a whole copy of the history. The next run, in its turn, removes it,
// and only it.
TEST_F(PeriodListsTest, TheNextRunRemovesWhatAKilledRunLeftOfTheHistory) {
  WriteBoard({User("Ann", 100)});
  RunAt(kMon07Dec0430, {"5", "U:week", "W.TXT"});
  const std::string history = ReadFile(History());
  TempDir control;
  const std::string hold = control / "hold";
  ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
  // Held in the flush of the new history, and killed there.
  Invocation killed = At(kMon14Dec0430, {"5", "U:week", "W.TXT"});
  killed.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
  killed.environment["MOLTNRAY_HOLD_FIFO"] = hold;
  killed.environment["MOLTNRAY_NO_TMPFILE"] = "1";
  killed.while_running = [](pid_t pid) {
    WaitUntilOpeningAFifo(pid);
    ::kill(pid, SIGKILL);
  };
  EXPECT_EQ(RunProcess(killed).signal, SIGKILL);
  EXPECT_EQ(ReadFile(History()), history);
  std::vector<std::string> left;
  for (const std::string& name : ListDirectory(dir.path)) {
    if (name.find(".moltnray-") != std::string::npos) left.push_back(name);
  }
  // Named after the history, beside it, and holding a baseline file's mark:
  // the new baseline's file is the first written.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].rfind(".MOLTNRAY.HST.moltnray-", 0), 0u) << left[0];
  EXPECT_EQ(left[0].size(), std::string(".MOLTNRAY.HST.moltnray-XXXXXX").size());
  EXPECT_EQ(ReadFile(dir / left[0]).substr(0, 8), "\x89MRB\r\n\x1a\n");
  // A baseline file of this history that no directory names (a run stopped
  // between its baseline and its directory) is removed too.
  const std::string kept = ReadFile(dir / "MOLTNRAY.W00");
  WriteFile(dir / "MOLTNRAY.W07", kept);
  std::string foreign = kept;
  foreign[16] = static_cast<char>(foreign[16] ^ 1);  // another history's identity

  // Beside it, files that are not proven this history's temporaries.
  const std::string mark = history.substr(0, 8);
  const struct {
    const char* name;
    std::string bytes;
  } others[] = {
      {".moltnray-Ab12Cd", history},                           // a bulletin's name
      {".MOLTNRAY.HST.moltnray-NoMark", "no mark\n"},          // its name, no mark
      {".MOLTNRAY.HST.moltnray-Cut", mark},                    // not six letters
      {".OTHER.HST.moltnray-Ab12Cd", history},                 // another history's
      {"MOLTNRAY.HST.moltnray-Ab12Cd", history},               // no dot
      {".MOLTNRAY.HST.moltnray-\x89MR\x0d\x0a\x1a", history},  // no letters
      {"MOLTNRAY.W05", "not a baseline\n"},                    // a baseline's name
      {"MOLTNRAY.W06", foreign},                               // another history's
      {".MOLTNRAY.HST.moltnray-Frgn01", foreign},              // its temporary
  };
  for (const auto& other : others) WriteFile(dir / other.name, other.bytes);
  ASSERT_EQ(::symlink(History().c_str(), (dir / ".MOLTNRAY.HST.moltnray-Linked").c_str()), 0);
  // --check removes nothing; the run does, in its turn.
  Outcome checked = RunProcess(At(kMon14Dec0430, {"5", "U:week", "W.TXT"}, {"--check"}));
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_TRUE(FileExists(dir / left[0]));
  EXPECT_TRUE(FileExists(dir / "MOLTNRAY.W07"));
  RunAt(kMon14Dec0430, {"5", "U:week", "W.TXT"});
  EXPECT_FALSE(FileExists(dir / left[0]));
  EXPECT_FALSE(FileExists(dir / "MOLTNRAY.W07"));
  EXPECT_EQ(ReadFile(dir / "MOLTNRAY.W00"), kept);
  for (const auto& other : others) {
    EXPECT_EQ(ReadFile(dir / other.name), other.bytes) << other.name;
  }
  struct stat link {};
  EXPECT_EQ(::lstat((dir / ".MOLTNRAY.HST.moltnray-Linked").c_str(), &link), 0);
  EXPECT_NE(ReadFile(History()), history);
}

}  // namespace

// Each baseline file the history names is one of its own files: one that
// is missing, another program's, not whole or another file of the run's
// stops the run before any file changes, and is named with what mends it.
TEST_F(PeriodListsTest, ABaselineFileThatIsNotTheHistorysOwnStopsTheRun) {
  WriteBoard({User("Ann", 100)});
  RunAt(kMon07Dec0430, {"5", "U:week", "W.TXT"});
  const std::string history = ReadFile(History());
  const std::string baseline = dir / "MOLTNRAY.W00";
  const std::string made = ReadFile(baseline);
  ASSERT_EQ(made.size(), 48u + 32u);
  const std::string aside =
      "move it aside to start the period lists afresh: mv " + History() + " " + History() + ".bad)";
  const struct {
    const char* what;
    const char* file;  // "-": removed, "users.dat": a hard link of it
    std::vector<std::string> options;
    const char* bulletin;
    int exit_code;
    std::string words;
  } cases[] = {
      {"missing",
       "-",
       {},
       "W.TXT",
       65,
       ": a history whose baseline file is missing (its baseline file " + baseline +
           "); they are left as they are (" + aside},
      {"another program's",
       "a note\n",
       {},
       "W.TXT",
       65,
       ": a history whose baseline file is not its own (its baseline file " + baseline + ")"},
      {"a line end added",
       "+\n",
       {},
       "W.TXT",
       65,
       ": a history with bytes after its last baseline (its baseline file " + baseline +
           "); they are left as they are (its entries end at byte 80: truncate -s 80 " + baseline +
           " puts it back; or " + aside},
      {"cut short", "8", {}, "W.TXT", 65, ": a history cut short (its baseline file " + baseline},
      {"users.dat", "users.dat", {}, "W.TXT", 64, ": the same file as the users.dat"},
      {"the log",
       nullptr,
       {"--log", baseline},
       "W.TXT",
       64,
       baseline + ": the same file as the log " + baseline +
           "; the history's baseline needs a file of its own"},
      {"a bulletin",
       nullptr,
       {},
       "MOLTNRAY.W00",
       64,
       "MOLTNRAY.W00: the same file as the history's baseline " + baseline},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::unlink(baseline.c_str());
    const std::string file = c.file == nullptr ? "" : c.file;
    if (c.file == nullptr) {
      WriteFile(baseline, made);
    } else if (file == "users.dat") {
      ASSERT_EQ(::link((dir / "users.dat").c_str(), baseline.c_str()), 0);
    } else if (file == "+\n") {
      WriteFile(baseline, made + "\n");
    } else if (file == "8") {
      WriteFile(baseline, made.substr(0, 72));
    } else if (file != "-") {
      WriteFile(baseline, file);
    }
    const std::string before = FileExists(baseline) ? ReadFile(baseline) : "";
    WriteFile(dir / "W.TXT", "earlier\r\n");
    const std::vector<std::string> names = ListDirectory(dir.path);
    for (bool check : {true, false}) {
      std::vector<std::string> options = c.options;
      if (check) options.push_back("--check");
      Outcome outcome =
          RunProcess(At(kMon14Dec0430, {"5", "U:week", c.bulletin}, std::move(options)));
      EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.console << outcome.output;
      EXPECT_NE((outcome.console + outcome.output).find(c.words), std::string::npos)
          << outcome.console << outcome.output;
      EXPECT_EQ(ReadFile(History()), history);
      EXPECT_EQ(FileExists(baseline) ? ReadFile(baseline) : "", before);
      EXPECT_EQ(ReadFile(dir / "W.TXT"), "earlier\r\n");
      EXPECT_EQ(ListDirectory(dir.path), names);
    }
  }
  // Mended, the run goes on; a bulletin and a log, new, of the names the
  // new baseline would have keep them, and the baseline takes the next.
  ::unlink(baseline.c_str());
  WriteFile(baseline, made);
  RunAt(kMon14Dec0430, {"5", "U:week", "MOLTNRAY.W01"}, {"--log", dir / "MOLTNRAY.W02"});
  EXPECT_EQ(Shown("MOLTNRAY.W01").substr(0, 10), "this week|");
  EXPECT_EQ(ReadFile(dir / "MOLTNRAY.W02").substr(0, 20), "2026-12-14 04:30:00 ");
  const std::string after = ReadFile(History());
  EXPECT_EQ(FileNameAt(after, 0), "MOLTNRAY.W03");
  EXPECT_EQ(FileNameAt(after, 1), "MOLTNRAY.W00");
  EXPECT_EQ(ReadFile(baseline), made);
}

// A history whose own name is one its baseline files would take: they
// take the next.
TEST_F(PeriodListsTest, AHistoryNamedAsABaselineFileKeepsItsName) {
  WriteBoard({User("Ann", 100)});
  const std::string history = dir / "H.W00";
  for (std::int64_t time : {kMon07Dec0430, kMon14Dec0430}) {
    Invocation run = Run({"--history", history, "1", "5", "U:lastweek", dir / "L.TXT"});
    run.environment["SOURCE_DATE_EPOCH"] = std::to_string(time);
    run.environment["TZ"] = "UTC";
    Outcome outcome = RunProcess(run);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.console;
  }
  const std::string made = ReadFile(history);
  ASSERT_EQ(made.size(), 40u + 2 * 48u);
  EXPECT_EQ(FileNameAt(made, 0), "H.W02");
  EXPECT_EQ(FileNameAt(made, 1), "H.W01");
  EXPECT_EQ(ReadFile(dir / "H.W01").size(), 48u + 32u);
}

// As an ordinary user: the baseline files are the user's; a leftover of
// this history is removed where the user may remove it, and where it may
// not (another user's in a sticky directory) it stays and the run goes on.
TEST_F(PeriodListsTest, AnOrdinaryUsersRunRemovesOnlyWhatItLeftBehind) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as user 65534";
  WriteBoard({User("Ann", 100)});
  const std::string board = dir / "nobody";
  ASSERT_EQ(::mkdir(board.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(board.c_str(), 0777), 0);
  const std::string history = board + "/H.HST";
  auto run = [&](std::int64_t time) {
    Invocation invocation = Run({"--history", history, "1", "5", "U:week", board + "/W.TXT"});
    invocation.environment["SOURCE_DATE_EPOCH"] = std::to_string(time);
    invocation.environment["TZ"] = "UTC";
    return RunProcess(AsNobody(invocation));
  };
  ASSERT_EQ(run(kMon07Dec0430).exit_code, 0);
  const std::string made = ReadFile(board + "/H.W00");
  // What stopped runs left: one of 65534's, one of root's.
  WriteFile(board + "/H.W05", made);
  ASSERT_EQ(::chown((board + "/H.W05").c_str(), 65534, 65534), 0);
  WriteFile(board + "/H.W06", made);
  ASSERT_EQ(run(kMon14Dec0430).exit_code, 0);
  EXPECT_FALSE(FileExists(board + "/H.W05"));
  EXPECT_EQ(ReadFile(board + "/H.W00"), made);
  // In a directory 65534 may write, but not sticky: root's file goes too.
  EXPECT_FALSE(FileExists(board + "/H.W06"));
  const std::string after = ReadFile(history);
  EXPECT_EQ(FileNameAt(after, 0), "H.W01");
  struct stat facts {};
  ASSERT_EQ(::stat((board + "/H.W01").c_str(), &facts), 0);
  EXPECT_EQ(facts.st_uid, 65534u);
  // In a sticky directory (as /tmp), another user's leftover stays: the
  // run goes on without a word lost.
  ASSERT_EQ(::chmod(board.c_str(), 01777), 0);
  WriteFile(board + "/H.W07", made);
  Outcome sticky = run(kMon14Dec0430 + 7 * 86400);
  EXPECT_EQ(sticky.exit_code, 0) << sticky.console;
  EXPECT_TRUE(FileExists(board + "/H.W07"));
}
