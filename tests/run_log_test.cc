// --log FILE: one line for each run, added with one write, whatever the run
// met; a log that is another file of the run is a wrong command line.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board_fixture.h"

namespace {

// Runs with a fixed clock and time zone, so that tests can compare whole log lines as text.
class RunLogTest : public BoardTest {
 protected:
  // At a fixed time: 2026-12-25 04:30:07 in UTC.
  Invocation Logged(std::vector<std::string> arguments) const {
    Invocation run = Run(std::move(arguments));
    // Set for the child alone; the test's own environment stays as it is.
    run.environment["SOURCE_DATE_EPOCH"] = "1798173007";
    run.environment["TZ"] = "UTC";
    return run;
  }

  std::string Log() const { return dir / "top.log"; }
};

// Runs eight command lines against one log, good and bad, and expects one line from each with the
// same exit code as the process gave. The board has six users, so a COUNT of 10 reports 6 rows, 3
// reports 3, and 1 takes the singular "row".
TEST_F(RunLogTest, EachRunAddsItsLine) {
  WriteBoard(SmallBoard());
  const std::string board = dir.path;
  const std::string calls = dir / "CALLS.TXT";
  // The lines say $BOARD because the board's directory is not known here; WithBoardShown puts the
  // log into the same form before the comparison.
  const struct {
    std::vector<std::string> arguments;
    std::string line;
    int exit_code;
  } cases[] = {
      {{"1", "10", "U", Bulletin(), "3", "C", calls},
       "node 1: wrote $BOARD/BULL.TXT (6 rows), $BOARD/CALLS.TXT (3 rows); exit 0",
       0},
      {{"1", "1", "U", Bulletin()}, "node 1: wrote $BOARD/BULL.TXT (1 row); exit 0", 0},
      {{"-q", "9", "10", "U", Bulletin()},
       "node 9: config.9 ($BOARD/config.9): file not found; exit 2",
       2},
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
      // Options after a wrong one are not read; the node is not known.
      {{"--frobnicate", "1", "10", "U", Bulletin()},
       "unrecognized option '--frobnicate'; exit 64",
       64},
  };
  // Grows by a line for each case and is compared with the whole log, so the order of the cases
  // counts, and a run that rewrote, lost or doubled an earlier line fails as well.
  std::string expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    std::vector<std::string> arguments = {"--log", Log()};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    // This case is built afresh, with the --log=FILE form and nothing after the unknown option.
    // The log has to stand before it, or the run would stop without knowing where to write.
    if (c.arguments.front() == "--frobnicate") arguments = {"--log=" + Log(), "--frobnicate"};
    Outcome outcome = RunProcess(Logged(arguments));
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.console;
    expected += "2026-12-25 04:30:07 " + c.line + "\n";
    EXPECT_EQ(WithBoardShown(ReadFile(Log()), board), expected);
  }
  // Made as a new bulletin is: 0666 less the umask.
  struct stat status;
  ASSERT_EQ(::stat(Log().c_str(), &status), 0);
  // 0666 less 022 is 0644. The child inherits the umask of the test process, so this holds where
  // that is 022. The mask 07777 drops the file type and keeps the special bits in the comparison.
  EXPECT_EQ(status.st_mode & 07777, 0666u & ~0022u);
}

// One run for two rules: a DOS name for the log goes through the drive mapping and the case
// lookup, and a control byte in a bulletin's name is written out in the log.
TEST_F(RunLogTest, NamesAreMappedAndShownEscaped) {
  WriteBoard(SmallBoard());
  // The directory exists in small letters while the command line says LOGS: the existing one must
  // be found, and the new file in it keeps the spelling Top.Log.
  ASSERT_EQ(::mkdir((dir / "logs").c_str(), 0755), 0);
  // The hex escape ends at the bracket, so this is a single ESC byte, the start of a sequence that
  // clears a terminal. The log must show it as the four characters \x1B.
  const std::string odd = dir / "B\x1b[2J.TXT";
  Outcome outcome = RunProcess(
      Logged({"--drive", "D=" + dir.path, "--log", "d:\\LOGS\\Top.Log", "1", "2", "U", odd}));
  EXPECT_EQ(outcome.exit_code, 0) << outcome.console;
  EXPECT_EQ(WithBoardShown(ReadFile(dir / "logs/Top.Log"), dir.path),
            "2026-12-25 04:30:07 node 1: wrote $BOARD/B\\x1B[2J.TXT (2 rows); exit 0\n");
}

// Each case names as the log a file the run also reads or writes. The run must end with 64, say
// which two files clash, and leave the existing files as they were.
TEST_F(RunLogTest, ALogThatIsAnotherFileOfTheRunIsAWrongCommandLine) {
  WriteBoard(SmallBoard());
  WriteFile(dir / "names.txt", "Nobody\n");
  // No real template, only the text of names.txt: the run has to stop at the clash, and the text
  // shows afterwards whether the log wrote to it.
  WriteFile(dir / "art.tpl", ReadFile(dir / "names.txt"));
  WriteFile(Bulletin(), "old bulletin\n");
  // When the log clashes with an input, the message begins with the log; when it clashes with a
  // bulletin, it begins with the bulletin.
  const struct {
    std::string log;
    std::string bulletin;
    std::string line;
  } cases[] = {
      {dir / "users.dat", Bulletin(),
       "$BOARD/users.dat: the same file as the users.dat $BOARD\\users.dat; the log needs a file "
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
    // Read before each run, since these two are binary files made by WriteBoard, with no text here
    // to compare them with.
    std::string users = ReadFile(dir / "users.dat");
    std::string config = ReadFile(dir / "config.1");
    Outcome outcome = RunProcess(
        Logged({"--log", c.log, "--exclude-file", dir / "names.txt", "1", "10", "U", c.bulletin}));
    EXPECT_EQ(outcome.exit_code, 64);
    EXPECT_EQ(WithBoardShown(outcome.console, dir.path),
              BannerText() + "moltnray: " + c.line + "\n");
    EXPECT_EQ(ReadFile(dir / "users.dat"), users);
    EXPECT_EQ(ReadFile(dir / "config.1"), config);
    EXPECT_EQ(ReadFile(dir / "names.txt"), "Nobody\n");
    EXPECT_EQ(ReadFile(Bulletin()), "old bulletin\n");
  }
  // Apart from the table because it needs --template, which the table's command line does not
  // have. Only the exit code and the file are compared, not the message.
  Outcome outcome = RunProcess(Logged(
      {"--log", dir / "art.tpl", "--template", dir / "art.tpl", "1", "10", "U", Bulletin()}));
  EXPECT_EQ(outcome.exit_code, 64);
  EXPECT_EQ(ReadFile(dir / "art.tpl"), "Nobody\n");
}

TEST_F(RunLogTest, CheckSaysWhereARunWouldLogAndWritesNothing) {
  WriteBoard(SmallBoard());
  Outcome checked = RunProcess(Logged({"--log", Log(), "--check", "1", "10", "U", Bulletin()}));
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  // Searched for rather than compared whole, as the report of --check goes to standard output with
  // other lines around this one.
  EXPECT_NE(WithBoardShown(checked.output, dir.path)
                .find("log: $BOARD/top.log: a run makes it and adds its line\n"),
            std::string::npos)
      << checked.output;
  EXPECT_FALSE(std::filesystem::exists(Log()));
  // A node without any list is enough for --check, and a log that is the users.dat is refused with
  // 64 there too.
  Outcome clash = RunProcess(Logged({"--log", dir / "users.dat", "--check", "1"}));
  EXPECT_EQ(clash.exit_code, 64) << clash.output;
}

// A log that fails must not cost the bulletin: the exit code stays 0 and the list is still
// written. With -q the console holds the complaint alone, so the exact comparison also shows that
// it comes once.
TEST_F(RunLogTest, ALogThatCannotBeWrittenIsToldOnceAndTheRunGoesOn) {
  WriteBoard(SmallBoard());
  const std::string out = dir / "out";
  ASSERT_EQ(::mkdir(out.c_str(), 0777), 0);
  // mkdir's mode is cut by the umask; chmod is not. Another user has to be able to make the
  // bulletin here when the test runs as root.
  ASSERT_EQ(::chmod(out.c_str(), 0777), 0);
  WriteFile(Log(), "");
  ASSERT_EQ(::chmod(Log().c_str(), 0444), 0);
  Invocation run = Logged({"-q", "--log", Log(), "1", "10", "U", out + "/BULL.TXT"});
  // Root may write to a file whatever its mode, so 0444 would not stop it; the run has to be an
  // ordinary user's for the open to fail.
  if (::geteuid() == 0) run = AsNobody(run);
  Outcome outcome = RunProcess(run);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(WithBoardShown(outcome.console, dir.path),
            "moltnray: log $BOARD/top.log: cannot be opened: access denied; the run goes on "
            "without it\n");
  EXPECT_TRUE(MatchesGolden(ReadFile(out + "/BULL.TXT"), "small_uploads.txt"));
  // Into a directory that is not there: the same.
  outcome = RunProcess(Logged({"-q", "--log", dir / "no/top.log", "1", "10", "U", Bulletin()}));
  // This one needs no change of user: a missing directory stops root as well.
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(WithBoardShown(outcome.console, dir.path),
            "moltnray: log $BOARD/no/top.log: cannot be opened: path not found; the run goes on "
            "without it\n");
}

// Starts eight runs at once, ten times over, all adding to one log, and then looks for every line
// whole. The lines are over 700 bytes each, so one added in pieces would have room to be torn.
TEST_F(RunLogTest, RunsAtOnceNeverMixTheirLines) {
  WriteBoard(SmallBoard());
  // Long lines, of many lists with long names, each run a node of its own.
  constexpr int kRuns = 8;
  std::vector<Invocation> runs;
  std::vector<std::string> lines;
  for (int node = 0; node < kRuns; ++node) {
    const std::string config = "config." + std::to_string(node);
    // WriteBoard has made config.1 already; the other nodes get copies of it and so share one user
    // file.
    if (node != 1) WriteFile(dir / config, ReadFile(dir / "config.1"));
    std::vector<std::string> arguments = {"-q", "--log", Log(), std::to_string(node)};
    std::string line = "2026-12-25 04:30:07 node " + std::to_string(node) + ": wrote ";
    for (int list = 0; list < 6; ++list) {
      // Node 0 uses names of 120 times "a", node 1 of "b", and so on, with the list's number at
      // the end. No two runs write the same bulletin, so the log is the one file they all write.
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
    // Sized beforehand, so each thread fills an element of its own and the vector never moves
    // under them. The index is captured by value, because the loop changes it while the threads
    // run.
    std::vector<Outcome> outcomes(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      threads.emplace_back([&, i] { outcomes[i] = RunProcess(runs[i]); });
    }
    // All are joined before the first ASSERT: a return with a thread still joinable would end the
    // whole test program.
    for (std::thread& thread : threads) thread.join();
    for (const Outcome& outcome : outcomes) ASSERT_EQ(outcome.exit_code, 0) << outcome.console;
  }
  std::string log = ReadFile(Log());
  std::vector<int> seen(kRuns, 0);
  std::size_t at = 0;
  // Goes through the log line by line. A rest without a newline fails, and so does a line that is
  // not exactly one of the eight expected.
  while (at < log.size()) {
    std::size_t end = log.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    std::string line = log.substr(at, end - at);
    bool whole = false;
    for (int i = 0; i < kRuns; ++i) {
      if (line == lines[i]) {
        whole = true;
        ++seen[i];
      }
    }
    ASSERT_TRUE(whole) << "no whole line: " << line.substr(0, 80);
    at = end + 1;
  }
  // Ten of each, 80 lines in all: none lost and none written twice.
  for (int i = 0; i < kRuns; ++i) EXPECT_EQ(seen[i], kRounds) << "node " << i;
}

}  // namespace
