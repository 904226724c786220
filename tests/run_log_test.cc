// --log FILE: one line for each run, added with one write, whatever the run
// met; a log that is another file of the run is a wrong command line.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "board_fixture.h"

namespace {

// Runs the program on a small board at a fixed time, so that a log line can be compared as a whole
// text, time stamp included. Tests name the log themselves with --log, since some of them point it
// at another file of the run.
class RunLogTest : public BoardTest {
 protected:
  // At a fixed time: 2026-12-25 04:30:07 in UTC.
  Invocation Logged(std::vector<std::string> arguments) const {
    Invocation run = Run(std::move(arguments));
    // Both settings are needed: the first fixes the instant, and TZ makes its local time 04:30:07
    // wherever the tests run.
    run.environment["SOURCE_DATE_EPOCH"] = "1798173007";
    run.environment["TZ"] = "UTC";
    return run;
  }

  // Only the name: nothing makes the file until a run, or a test, writes it.
  std::string Log() const { return dir / "top.log"; }
};

// The cases share one log and run in order, so each comparison shows both that the new line was
// added and that the earlier ones were kept. Runs that fail, even on a wrong command line, add a
// line just as those that succeed do.
TEST_F(RunLogTest, EachRunAddsItsLine) {
  WriteBoard(SmallBoard());
  const std::string board = dir.path;
  const std::string calls = dir / "CALLS.TXT";
  const struct {
    std::vector<std::string> arguments;
    // What follows the time stamp; the test's own directory is shown as $BOARD.
    std::string line;
    int exit_code;
  } cases[] = {
      {{"1", "10", "U", Bulletin(), "3", "C", calls},
       "node 1: wrote $BOARD/BULL.TXT (6 rows), $BOARD/CALLS.TXT (3 rows); exit 0",
       0},
      {{"1", "1", "U", Bulletin()}, "node 1: wrote $BOARD/BULL.TXT (1 row); exit 0", 0},
      {{"1", "10", "U", dir / "nowhere/X.TXT"},
       "node 1: $BOARD/nowhere/X.TXT: path not found; exit 3",
       3},
      {{"--template", dir / "none.tpl", "1", "10", "U", Bulletin()},
       "node 1: $BOARD/none.tpl: file not found; exit 2",
       2},
      {{"1", "10", "U"},
       "node 1: wrong command line: NODE COUNT MODE OUTFILE [COUNT MODE OUTFILE]... expected; "
       "exit 64",
       64},
      {{"1", "10", "U", Bulletin(), "5", "D", Bulletin()},
       "node 1: $BOARD/BULL.TXT: the same bulletin as $BOARD/BULL.TXT; each list needs a file of "
       "its own; exit 64",
       64},
  };
  std::string expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    // The log is named ahead of the case's own arguments, so a command line that breaks off after
    // them has still named it.
    std::vector<std::string> arguments = {"--log", Log()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Outcome outcome = RunProcess(Logged(arguments));
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.console;
    // Grows by one line a case: after the second it holds two lines, and the whole log must equal
    // it.
    expected += "2026-12-25 04:30:07 " + c.line + "\n";
    EXPECT_EQ(WithBoardShown(ReadFile(Log()), board), expected);
  }
  // Made as a new bulletin is: 0666 less the umask.
  struct stat status;
  ASSERT_EQ(::stat(Log().c_str(), &status), 0);
  // With a umask of 0022 this is 0644. The mask 07777 drops the file type bits that st_mode also
  // holds.
  EXPECT_EQ(status.st_mode & 07777, 0666u & ~0022u);
}

// The log is named the DOS way, by a drive letter, backslashes and another case, and must land in
// the directory that is already there. The bulletin's name holds an escape character, which must
// not reach the log raw, where it could drive the terminal of whoever prints it.
TEST_F(RunLogTest, NamesAreMappedAndShownEscaped) {
  WriteBoard(SmallBoard());
  ASSERT_EQ(::mkdir((dir / "logs").c_str(), 0755), 0);
  // The hex escape ends at the bracket, which is no hex digit, so the name holds the single byte
  // 1B there.
  const std::string odd = dir / "B\x1b[2J.TXT";
  Outcome outcome = RunProcess(
      Logged({"--drive", "D=" + dir.path, "--log", "d:\\LOGS\\Top.Log", "1", "2", "U", odd}));
  EXPECT_EQ(outcome.exit_code, 0) << outcome.console;
  // The directory keeps its lower case `logs`, found from `LOGS`, while the new file takes its
  // name as typed, `Top.Log`. In the expected text the doubled backslash stands for one, so the
  // log shows the four characters \x1B.
  EXPECT_EQ(WithBoardShown(ReadFile(dir / "logs/Top.Log"), dir.path),
            "2026-12-25 04:30:07 node 1: wrote $BOARD/B\\x1B[2J.TXT (2 rows); exit 0\n");
}

// Each clash ends the run with 64 before anything is written, and the message names both roles of
// the file. All the files that could have been hit are compared afterwards, not only the one the
// case names.
TEST_F(RunLogTest, ALogThatIsAnotherFileOfTheRunIsAWrongCommandLine) {
  WriteBoard(SmallBoard());
  WriteFile(dir / "names.txt", "Nobody\n");
  WriteFile(dir / "art.tpl", ReadFile(dir / "names.txt"));
  WriteFile(Bulletin(), "old bulletin\n");
  const struct {
    std::string log;
    std::string bulletin;
    // The message blames the log when it is one of the files the run reads, but the bulletin when
    // the two are the same file.
    std::string line;
  } cases[] = {
      {dir / "users.dat", Bulletin(),
       "$BOARD/users.dat: the same file as the users.dat $BOARD/users.dat; the log needs a file "
       "of its own"},
      {dir / "config.1", Bulletin(),
       "$BOARD/config.1: the same file as the configuration config.1; the log needs a file of its "
       "own"},
      {dir / "names.txt", Bulletin(),
       "$BOARD/names.txt: the same file as the exclude file $BOARD/names.txt; the log needs a file "
       "of its own"},
      {Bulletin(), Bulletin(),
       "$BOARD/BULL.TXT: the same file as the log $BOARD/BULL.TXT; a bulletin needs a file of its "
       "own"},
      // A bulletin that is new is the log all the same once the run made it;
      // neither is written.
      {dir / "NEW.TXT", dir / "NEW.TXT",
       "$BOARD/NEW.TXT: the same file as the log $BOARD/NEW.TXT; a bulletin needs a file of its "
       "own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    // Taken anew before each run, so a change is pinned to the case that made it.
    std::string users = ReadFile(dir / "users.dat");
    std::string config = ReadFile(dir / "config.1");
    Outcome outcome = RunProcess(
        Logged({"--log", c.log, "--exclude-file", dir / "names.txt", "1", "10", "U", c.bulletin}));
    EXPECT_EQ(outcome.exit_code, 64);
    // Without -q the banner comes first, so it is part of the exact text.
    EXPECT_EQ(WithBoardShown(outcome.console, dir.path),
              BannerText() + "moltnray: " + c.line + "\n");
    EXPECT_EQ(ReadFile(dir / "users.dat"), users);
    EXPECT_EQ(ReadFile(dir / "config.1"), config);
    EXPECT_EQ(ReadFile(dir / "names.txt"), "Nobody\n");
    EXPECT_EQ(ReadFile(Bulletin()), "old bulletin\n");
  }
  // The template case stands apart from the table because its run takes --template in place of
  // --exclude-file. The file holds no valid template's test here: what counts is the 64 and the
  // unchanged bytes.
  Outcome outcome = RunProcess(Logged(
      {"--log", dir / "art.tpl", "--template", dir / "art.tpl", "1", "10", "U", Bulletin()}));
  EXPECT_EQ(outcome.exit_code, 64);
  EXPECT_EQ(ReadFile(dir / "art.tpl"), "Nobody\n");
}

// Every file of the board's directory and its bytes.
std::map<std::string, std::string> FilesIn(const std::string& directory) {
  // Ordered by name, so two results compare equal whatever order the directory was listed in. A
  // file made, removed or changed differs; modes and times are not compared.
  std::map<std::string, std::string> files;
  for (const std::string& name : ListDirectory(directory)) {
    files[name] = ReadFile(directory + "/" + name);
  }
  return files;
}

// A log that is another file the run names gets no byte and is not made,
// whatever stops the run first, by a run or by --check: the table of the
// run's files is looked at whole before the log is written.
TEST_F(RunLogTest, ALogThatIsAnotherFileOfTheRunGetsNoByteWhateverStopsTheRun) {
  WriteBoard(SmallBoard());
  const std::string history = dir / "H.HST";
  const std::string week = dir / "W.TXT";
  // A first run makes the history's lock, so the cases can name a lock file that exists. The
  // history x.hst further down covers one that does not exist yet.
  Outcome made = RunProcess(Logged({"-q", "--history", history, "1", "10", "U:week", week}));
  ASSERT_EQ(made.exit_code, 0) << made.console;
  ASSERT_TRUE(FileExists(history + ".lock"));
  const std::string bad = dir / "bad.tpl";
  // `fortnight` is not one of the known periods, so this template would stop a run by itself. The
  // cases that use it show that the clash is told instead.
  WriteFile(bad, "%%row U:fortnight\n");
  const std::string names = dir / "names.txt";
  WriteFile(names, "Nobody\n");
  WriteFile(Bulletin(), "old bulletin\r\n");
  const struct {
    // Passed with --log ahead of the other arguments, which name the same file again in another
    // role.
    std::string log;
    std::vector<std::string> arguments;
    // Expected twice: after "moltnray: " on the console of a run, and after "log: " in the report
    // of --check.
    std::string line;
  } cases[] = {
      // The template, read first, is wrong: the history is not read.
      {history,
       {"--history", history, "--template", bad, "1", "10", "U:week", week},
       "$BOARD/H.HST: the same file as the history $BOARD/H.HST; the log needs a file of its "
       "own"},
      {history + ".lock",
       {"--history", history, "--template", bad, "1", "10", "U:week", week},
       "$BOARD/H.HST.lock: the same file as the history's lock $BOARD/H.HST.lock; the log needs "
       "a file of its own"},
      {dir / "x.hst",
       {"--history", dir / "x.hst", "1", "10", "U:week", week},
       "$BOARD/x.hst: the same file as the history $BOARD/x.hst; the log needs a file of its "
       "own"},
      {Bulletin(),
       {"--template", bad, "1", "10", "U", Bulletin()},
       "$BOARD/BULL.TXT: the same file as the log $BOARD/BULL.TXT; a bulletin needs a file of its "
       "own"},
      // A new one, in another case: one file to the host.
      {dir / "N.TXT",
       {"1", "10", "U", dir / "n.txt"},
       "$BOARD/n.txt: the same file as the log $BOARD/N.TXT; a bulletin needs a file of its own"},
      {names,
       {"--exclude-file", names, "--template", bad, "1", "10", "U", Bulletin()},
       "$BOARD/names.txt: the same file as the exclude file $BOARD/names.txt; the log needs a "
       "file of its own"},
      {dir / "none.tpl",
       {"--template", dir / "none.tpl", "1", "10", "U", Bulletin()},
       "$BOARD/none.tpl: the same file as the template $BOARD/none.tpl; the log needs a file of "
       "its own"},
      {dir / "users.dat",
       {"--template", bad, "1", "10", "U", Bulletin()},
       "$BOARD/users.dat: the same file as the users.dat $BOARD/users.dat; the log needs a file "
       "of its own"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    // Taken for each case, so the comparison below also catches a new file, such as a log, a
    // history or a bulletin.
    const std::map<std::string, std::string> before = FilesIn(dir.path);
    std::vector<std::string> arguments = {"-q", "--log", c.log};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Outcome outcome = RunProcess(Logged(arguments));
    // A missing template alone ends a run with 2, as EachRunAddsItsLine shows; for none.tpl named
    // as the log too, the clash wins and gives 64.
    EXPECT_EQ(outcome.exit_code, 64);
    // With -q there is no banner, so this is the whole console: the wrong template is not
    // mentioned at all.
    EXPECT_EQ(WithBoardShown(outcome.console, dir.path), "moltnray: " + c.line + "\n");
    EXPECT_EQ(FilesIn(dir.path), before);
    // The same command line again with --check in front. Its report goes to standard output and
    // holds other lines too, hence the search rather than a comparison.
    arguments.insert(arguments.begin(), "--check");
    Outcome checked = RunProcess(Logged(arguments));
    EXPECT_EQ(checked.exit_code, 64) << checked.output;
    EXPECT_NE(WithBoardShown(checked.output, dir.path).find("log: " + c.line + "\n"),
              std::string::npos)
        << checked.output;
    EXPECT_EQ(FilesIn(dir.path), before);
  }
}

// A stop found before the log is looked at (a wrong MODE) is the run's
// line; the log that is the history gets no byte all the same, and its own
// line says why.
TEST_F(RunLogTest, ALogThatClashesAfterAnEarlierStopSaysWhyItGotNoLine) {
  WriteBoard(SmallBoard());
  const std::string history = dir / "H.HST";
  // H.HST is not there yet, so an equal map at the end also proves that neither the history nor a
  // lock was made.
  const std::map<std::string, std::string> before = FilesIn(dir.path);
  Outcome outcome = RunProcess(Logged(
      {"-q", "--log", history, "--history", history, "1", "10", "U:fortnight", dir / "W.TXT"}));
  EXPECT_EQ(outcome.exit_code, 64);
  // The order matters: the line that explains the exit code comes first, then the one that says
  // why the log got nothing.
  EXPECT_EQ(WithBoardShown(outcome.console, dir.path),
            "moltnray: invalid MODE 'U:fortnight' (a period after the colon is one of day, week, "
            "month, year, lastday, lastweek, lastmonth, lastyear)\n"
            "moltnray: log $BOARD/H.HST: not written: $BOARD/H.HST: the same file as the history "
            "$BOARD/H.HST; the log needs a file of its own\n");
  EXPECT_EQ(FilesIn(dir.path), before);
}

// users.dat that this user may not write is no file for a log all the same.
TEST_F(RunLogTest, UsersDatAsTheLogOfAUserWhoMayNotWriteItIsAWrongCommandLine) {
  WriteBoard(SmallBoard());
  const std::string out = dir / "out";
  // The umask cuts the mode mkdir is given, 0777 to 0755 with a umask of 0022, so the chmod after
  // it is what lets nobody write there.
  ASSERT_EQ(::mkdir(out.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(out.c_str(), 0777), 0);
  ASSERT_EQ(::chmod((dir / "users.dat").c_str(), 0444), 0);
  const std::string users = ReadFile(dir / "users.dat");
  Invocation run = Logged({"-q", "--log", dir / "users.dat", "1", "10", "U", out + "/BULL.TXT"});
  // Root may write a file of mode 0444, so under root the run has to be another user's to meet the
  // refusal.
  if (::geteuid() == 0) run = AsNobody(run);
  Outcome outcome = RunProcess(run);
  EXPECT_EQ(outcome.exit_code, 64);
  // The clash is reported, not the denied access: an ordinary log that cannot be written would
  // only be told of, and the run would go on with exit 0.
  EXPECT_EQ(WithBoardShown(outcome.console, dir.path),
            "moltnray: $BOARD/users.dat: the same file as the users.dat $BOARD/users.dat; the log "
            "needs a file of its own\n");
  EXPECT_EQ(ReadFile(dir / "users.dat"), users);
  // The directory is writable, so only the stop itself accounts for the missing bulletin.
  EXPECT_FALSE(FileExists(out + "/BULL.TXT"));
}

// Without config.NODE read, or with a command line not read to its end,
// it is not known whether the log is users.dat: no line, and the log is
// neither made nor changed; the console says so.
TEST_F(RunLogTest, NoLineWhereTheRunsFilesAreNotKnown) {
  WriteBoard(SmallBoard());
  const std::string in_log = "moltnray: log $BOARD/top.log: not written, as ";
  const struct {
    std::vector<std::string> arguments;
    int exit_code;
    // The end of the console. What comes before it, such as the banner of a run without -q, is not
    // compared.
    std::string told;
  } cases[] = {
      {{"-q", "9", "10", "U", Bulletin()},
       2,
       in_log + "config.9 could not be read to find users.dat\n"},
      {{"9", "10", "U"}, 64, in_log + "config.9 could not be read to find users.dat\n"},
      {{}, 64, in_log + "no NODE was given to find users.dat by\n"},
      {{"--frobnicate", "1", "10", "U", Bulletin()},
       64,
       in_log + "the command line was not read to its end\n"},
      // Nor does --check, in a command line that is wrong.
      {{"--check", "--week-start", "Sunday", "1", "10", "U", Bulletin()},
       64,
       in_log + "the command line was not read to its end\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = {"--log", Log()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // Each case runs twice: a log that is not there must not be made, and one that is there must
    // keep its bytes. The unlink clears what the round before left, and may find nothing.
    for (bool there : {false, true}) {
      ::unlink(Log().c_str());
      if (there) WriteFile(Log(), "earlier\n");
      Outcome outcome = RunProcess(Logged(arguments));
      EXPECT_EQ(outcome.exit_code, c.exit_code);
      std::string console = WithBoardShown(outcome.console, dir.path);
      // Checked first, as a shorter console would make the subtraction below wrap round and substr
      // throw.
      ASSERT_GE(console.size(), c.told.size()) << console;
      EXPECT_EQ(console.substr(console.size() - c.told.size()), c.told) << console;
      EXPECT_EQ(FileExists(Log()), there);
      if (there) {
        EXPECT_EQ(ReadFile(Log()), "earlier\n");
      }
    }
  }
  // The repro: users.dat emptied, then named as the log of a wrong --check.
  WriteFile(dir / "users.dat", "");
  // The file is empty beforehand, so a single byte added by the run would show.
  Outcome outcome = RunProcess(Logged({"--check", "--log", dir / "users.dat", "--week-start",
                                       "Sunday", "1", "10", "U", Bulletin()}));
  EXPECT_EQ(outcome.exit_code, 64);
  EXPECT_EQ(ReadFile(dir / "users.dat"), "");
}

// A log whose last byte is no line end (a note added by hand) gets one
// before the run's line: the line is neither refused nor glued to it.
TEST_F(RunLogTest, ALogNotEndingWithALineEndGetsOneBeforeTheLine) {
  WriteBoard(SmallBoard());
  // A lone carriage return is no line end: the second log becomes "note\r\n" and then the run's
  // line, with the return kept.
  for (const char* before : {"note", "note\r"}) {
    SCOPED_TRACE(before);
    WriteFile(Log(), before);
    Outcome outcome = RunProcess(Logged({"-q", "--log", Log(), "1", "5", "U", Bulletin()}));
    EXPECT_EQ(outcome.exit_code, 0);
    // With -q the added line end is not mentioned, as it is no warning.
    EXPECT_EQ(outcome.console, "");
    EXPECT_EQ(WithBoardShown(ReadFile(Log()), dir.path),
              std::string(before) +
                  "\n2026-12-25 04:30:07 node 1: wrote $BOARD/BULL.TXT (5 rows); exit 0\n");
  }
}

// --quiet leaves out the banner and the lines of success, never a warning;
// the log line carries it before the exit code, for a run that works and
// one that stops.
TEST_F(RunLogTest, QuietKeepsTheWarningsAndTheLogLineCarriesThem) {
  // Both runs share the template and the log, so the log ends with two lines, one for each
  // outcome, both with the same warning.
  WriteBoard(SmallBoard());
  const std::string art = dir / "art.tpl";
  // The three bytes of one UTF-8 character open the second line, which is why the warning points
  // at 2:1.
  WriteFile(art, "%%header\n\xE2\x95\x96 TOP\n%%row\n{name}\n");
  const std::string warning =
      "$BOARD/art.tpl:2:1: the template is UTF-8 ('\xE2\x95\x96' here) without a byte-order "
      "mark, so it is read as code page 437 and such characters come out as others: save it with "
      "a UTF-8 byte-order mark, or in code page 437";
  Outcome works =
      RunProcess(Logged({"-q", "--log", Log(), "--template", art, "1", "1", "U", Bulletin()}));
  EXPECT_EQ(works.exit_code, 0);
  // The run succeeds under -q, so the warning is all the console holds.
  EXPECT_EQ(WithBoardShown(works.console, dir.path), "moltnray: warning: " + warning + "\n");
  Outcome stops = RunProcess(
      Logged({"-q", "--log", Log(), "--template", art, "1", "1", "U", dir / "nowhere/X.TXT"}));
  EXPECT_EQ(stops.exit_code, 3);
  // "moltnray: warning: " is 19 characters and the line end one more, hence 20: just the first
  // line is compared, and the message about the missing path after it is left out.
  EXPECT_EQ(WithBoardShown(stops.console, dir.path).substr(0, warning.size() + 20),
            "moltnray: warning: " + warning + "\n");
  EXPECT_EQ(WithBoardShown(ReadFile(Log()), dir.path),
            "2026-12-25 04:30:07 node 1: wrote $BOARD/BULL.TXT (1 row); warning: " + warning +
                "; exit 0\n2026-12-25 04:30:07 node 1: $BOARD/nowhere/X.TXT: path not found; "
                "warning: " +
                warning + "; exit 3\n");
}

// --check tells what a run would do with the log in each state: absent, clashing, not decidable
// without config.NODE, and lacking a last line end. The file is looked at after the checks, to
// show that none of them made or changed it.
TEST_F(RunLogTest, CheckSaysWhereARunWouldLogAndWritesNothing) {
  WriteBoard(SmallBoard());
  Outcome checked = RunProcess(Logged({"--log", Log(), "--check", "1", "10", "U", Bulletin()}));
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_NE(WithBoardShown(checked.output, dir.path)
                .find("log: $BOARD/top.log: a run makes it and adds its line\n"),
            std::string::npos)
      << checked.output;
  EXPECT_FALSE(std::filesystem::exists(Log()));
  // NODE alone is enough here, as config.1 leads to users.dat and so to the clash.
  Outcome clash = RunProcess(Logged({"--log", dir / "users.dat", "--check", "1"}));
  EXPECT_EQ(clash.exit_code, 64) << clash.output;
  // Without config.NODE, and at a log whose last byte is no line end.
  Outcome no_node = RunProcess(Logged({"--log", Log(), "--check", "9"}));
  EXPECT_EQ(no_node.exit_code, 2) << no_node.output;
  EXPECT_NE(WithBoardShown(no_node.output, dir.path)
                .find("log: $BOARD/top.log: a run adds no line, as config.9 could not be read to "
                      "find users.dat\n"),
            std::string::npos)
      << no_node.output;
  EXPECT_FALSE(std::filesystem::exists(Log()));
  WriteFile(Log(), "note");
  Outcome note = RunProcess(Logged({"--log", Log(), "--check", "1"}));
  EXPECT_NE(WithBoardShown(note.output, dir.path)
                .find("log: $BOARD/top.log: a run adds its line, after a line end (its last byte "
                      "is none)\n"),
            std::string::npos)
      << note.output;
  // The line end that the report announces is a run's to add, so the note is still as it was.
  EXPECT_EQ(ReadFile(Log()), "note");
}

// A log that cannot be opened is no reason to stop: the bulletin is still written, the exit code
// stays 0 and one line on the console tells of it, even with -q. This differs from a log that is
// another file of the run, which ends with 64.
TEST_F(RunLogTest, ALogThatCannotBeWrittenIsToldOnceAndTheRunGoesOn) {
  WriteBoard(SmallBoard());
  const std::string out = dir / "out";
  ASSERT_EQ(::mkdir(out.c_str(), 0777), 0);
  ASSERT_EQ(::chmod(out.c_str(), 0777), 0);
  // Made beforehand and then set to read only, so that opening it fails on its mode and not
  // because it is absent.
  WriteFile(Log(), "");
  ASSERT_EQ(::chmod(Log().c_str(), 0444), 0);
  Invocation run = Logged({"-q", "--log", Log(), "1", "10", "U", out + "/BULL.TXT"});
  if (::geteuid() == 0) run = AsNobody(run);
  Outcome outcome = RunProcess(run);
  // The expected text depends on who runs the suite. Under root the run is nobody's and the file
  // root's, so the owner, mode and advice are given; otherwise the file is the user's own and the
  // shorter wording applies.
  EXPECT_EQ(outcome.exit_code, 0);
  // The suite's file: another user's to nobody, whose it is said.
  EXPECT_EQ(
      WithBoardShown(outcome.console, dir.path),
      "moltnray: log $BOARD/top.log: cannot be opened: access denied" +
          std::string(::geteuid() == 0 ? ", owned by root (uid 0), mode 0444, which this user, " +
                                             NobodyShown() +
                                             ", may not write; give it to the board's user and run "
                                             "as that user"
                                       : ", this user may not write it") +
          "; the run goes on without it\n");
  EXPECT_TRUE(MatchesGolden(ReadFile(out + "/BULL.TXT"), "small_uploads.txt"));
  // Into a directory that is not there: the same.
  outcome = RunProcess(Logged({"-q", "--log", dir / "no/top.log", "1", "10", "U", Bulletin()}));
  // The log's missing directory is tolerated, whereas a bulletin's ends the run with 3.
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(WithBoardShown(outcome.console, dir.path),
            "moltnray: log $BOARD/no/top.log: cannot be opened: path not found; the run goes on "
            "without it\n");
}

// Several runs append to one log at the same moment, round after round. Afterwards the log must
// consist of whole known lines only, each found as often as its run took place.
TEST_F(RunLogTest, RunsAtOnceNeverMixTheirLines) {
  WriteBoard(SmallBoard());
  // Long lines, of many lists with long names, each run a node of its own.
  constexpr int kRuns = 8;
  // The two vectors go by the same index: lines[i] is the exact line that runs[i] has to add.
  std::vector<Invocation> runs;
  std::vector<std::string> lines;
  for (int node = 0; node < kRuns; ++node) {
    const std::string config = "config." + std::to_string(node);
    // Each node needs a configuration of its own number. WriteBoard has made config.1, so the
    // others are copies of it.
    if (node != 1) WriteFile(dir / config, ReadFile(dir / "config.1"));
    std::vector<std::string> arguments = {"-q", "--log", Log(), std::to_string(node)};
    std::string line = "2026-12-25 04:30:07 node " + std::to_string(node) + ": wrote ";
    for (int list = 0; list < 6; ++list) {
      // Node 0 gets 120 times `a` and then .0 to .5, node 7 the same with `h`. No two runs share a
      // bulletin, and a line mixed from two runs matches none of the expected ones. Six such names
      // add over 700 characters to each line.
      std::string name =
          dir / (std::string(120, static_cast<char>('a' + node)) + "." + std::to_string(list));
      arguments.insert(arguments.end(), {"2", "U", name});
      line += (list == 0 ? "" : ", ") + name + " (2 rows)";
    }
    runs.push_back(Logged(arguments));
    lines.push_back(line + "; exit 0");
  }
  constexpr int kRounds = 10;
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::thread> threads;
    // Sized before the threads start, so each writes to an element of its own and no lock is
    // needed. The index is captured by value, as the loop goes on changing it.
    std::vector<Outcome> outcomes(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      threads.emplace_back([&, i] { outcomes[i] = RunProcess(runs[i]); });
    }
    // All are joined before the checks: a failed ASSERT returns at once, and destroying a thread
    // that is still joinable ends the whole test program.
    for (std::thread& thread : threads) thread.join();
    for (const Outcome& outcome : outcomes) ASSERT_EQ(outcome.exit_code, 0) << outcome.console;
  }
  std::string log = ReadFile(Log());
  std::vector<int> seen(kRuns, 0);
  std::size_t at = 0;
  while (at < log.size()) {
    std::size_t end = log.find('\n', at);
    // The last line needs its line end too; without one the search finds nothing and the test
    // stops here.
    ASSERT_NE(end, std::string::npos);
    std::string line = log.substr(at, end - at);
    bool whole = false;
    for (int i = 0; i < kRuns; ++i) {
      if (line == lines[i]) {
        whole = true;
        ++seen[i];
      }
    }
    // A line equal to none of the expected ones was torn or mixed. Only its first 80 characters
    // are shown, as the lines are very long.
    ASSERT_TRUE(whole) << "no whole line: " << line.substr(0, 80);
    at = end + 1;
  }
  // Whole lines alone do not prove that none was lost, so they are counted: 8 runs over 10 rounds
  // must leave 80 lines, 10 for each node.
  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(seen[i], kRounds) << "node " << i;
}

}  // namespace
