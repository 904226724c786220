// The option forms: --help, --version, a wrong option, and users left out
// of the table with --exclude and --exclude-file.
#include "board_fixture.h"

namespace {

using OptionsTest = BoardTest;

TEST_F(OptionsTest, HelpAndVersionGoToStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    Outcome help = RunProcess(Run({option}));
    EXPECT_EQ(help.exit_code, 0) << option;
    // Searching backwards from position 0 can match at the very start alone, so a result of 0
    // means the output begins with the usage line.
    EXPECT_EQ(help.output.rfind("Usage: moltnray [--drive LETTER=DIR]... [-q|--quiet] ", 0), 0u)
        << option;
    EXPECT_NE(help.output.find("[--template FILE] --check NODE\n"), std::string::npos);
    EXPECT_EQ(help.console, "");
  }
  for (const char* option : {"--version", "-V"}) {
    Outcome version = RunProcess(Run({option}));
    EXPECT_EQ(version.exit_code, 0) << option;
    EXPECT_EQ(version.output, "moltnray 1.0\n");
    EXPECT_EQ(version.console, "");
  }
}

TEST_F(OptionsTest, AWrongOptionIsOneLineAndAHint) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--frobnicate", "1", "10", "U", "x"}, "moltnray: unrecognized option '--frobnicate'\n"},
      {{"--exclude"}, "moltnray: option '--exclude' requires an argument\n"},
  };
  // Both texts are compared whole, so a banner or a second complaint on the console would fail the
  // case. The first row has a full set of list arguments after the wrong option, and still nothing
  // reaches standard output.
  for (const auto& c : cases) {
    Outcome outcome = RunProcess(Run(c.arguments));
    EXPECT_EQ(outcome.exit_code, 64);
    EXPECT_EQ(outcome.console,
              std::string(c.message) + "Try 'moltnray --help' for more information.\n");
    EXPECT_EQ(outcome.output, "");
  }
}

// The footer lines that carry the totals.
std::string WithTotalsOf(std::string bulletin, const std::string& totals_from) {
  // Both bulletins must hold both labels: with one missing from the first, `at` is npos and
  // replace throws std::out_of_range.
  for (const char* label :
       {"  @X03|   @X07Total Ul.Bytes", " @X06_@X03|@X06____  @X07Total Calls"}) {
    std::size_t at = bulletin.find(label);
    std::size_t from = totals_from.find(label);
    std::size_t end = bulletin.find("\r\n", at);
    std::size_t from_end = totals_from.find("\r\n", from);
    // The span stops before the line's own CR LF, which stays in place, so the two lines may
    // differ in length.
    bulletin.replace(at, end - at, totals_from.substr(from, from_end - from));
  }
  return bulletin;
}

TEST_F(OptionsTest, ExcludedUsersTakeNoPlaceButCountInTheTotals) {
  std::vector<board::BoardUser> users = SmallBoard();
  // The name differs from Grace Hopper's in case alone, and the large fifth value makes the totals
  // with and without this record differ.
  users.push_back({"grace hopper", "A second record of the name", 1, 1, 5e12, 0});
  WriteBoard(users);
  ASSERT_EQ(RunProcess(Run({"1", "10", "U", Bulletin()})).exit_code, 0);
  std::string all_users = ReadFile(Bulletin());

  // Grace Hopper's two records by name; Lurker from a file; a name that
  // matches nobody is no error.
  WriteFile(dir / "exclude.txt", "; sysop accounts\r\n\r\nLURKER  \r\nNo Such User\r\n");
  // Neither spelling is the one on the board: GRACE HOPPER has to match two records, and LURKER
  // has two trailing blanks and a CR after it in the file.
  Outcome outcome = RunProcess(Run({"--exclude", "GRACE HOPPER", "--exclude-file",
                                    dir / "exclude.txt", "1", "10", "U", Bulletin()}));
  ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(outcome.console, CreatedText(Bulletin()));
  std::string excluded = ReadFile(Bulletin());

  // The same as a board without those records, but for the totals.
  std::vector<board::BoardUser> kept;
  for (const board::BoardUser& user : users) {
    if (user.name != "Grace Hopper" && user.name != "grace hopper" && user.name != "Lurker") {
      kept.push_back(user);
    }
  }
  // From here on the board and the bulletin are overwritten, so all_users and excluded had to be
  // read before.
  WriteBoard(kept);
  ASSERT_EQ(RunProcess(Run({"1", "10", "U", Bulletin()})).exit_code, 0);
  EXPECT_EQ(excluded, WithTotalsOf(ReadFile(Bulletin()), all_users));
  // Shows that the totals really differ. If they were equal, the comparison above would hold even
  // when the excluded users were left out of the totals.
  EXPECT_NE(excluded, ReadFile(Bulletin()));
}

TEST_F(OptionsTest, AMissingExcludeFileStopsWithItsErrorNumber) {
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), "earlier");
  Outcome outcome =
      RunProcess(Run({"--exclude-file", dir / "none.txt", "1", "10", "U", Bulletin()}));
  // The exit code is the number in the runtime error line, 002, and the earlier bulletin stays as
  // it was.
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.output, "Runtime error 002 at 0006:0001.\n");
  EXPECT_EQ(outcome.console, BannerText());
  EXPECT_EQ(ReadFile(Bulletin()), "earlier");

  // With just a node and no list, --check still looks at the exclude file and ends with the run's
  // code, 2.
  Outcome checked = RunProcess(Run({"--exclude-file", dir / "none.txt", "--check", "1"}));
  EXPECT_EQ(checked.exit_code, 2);
  EXPECT_NE(checked.output.find("exclude file: " + dir / "none.txt" + " cannot be read (error 2; " +
                                dir.path + " exists, none.txt does not)\n"),
            std::string::npos)
      << checked.output;
}

// A quiet run says nothing when it works, and only what tells of a
// failure when it does not, so that cron mails failures alone.
TEST_F(OptionsTest, AQuietRunShowsOnlyFailures) {
  WriteBoard(SmallBoard());
  const std::string board = dir.path;
  // A stop's own line, then on the console what failed and how to ask
  // --check about it.
  const struct {
    std::vector<std::string> arguments;
    std::string console;
    std::string output;
    int exit_code;
  } cases[] = {
      {{"--quiet", "1", "10", "U", Bulletin()}, "", "", 0},
      {{"-q", "--exclude", "x", "1", "10", "U", Bulletin()}, "", "", 0},
      {{"-q", "1", "10", "U", dir / "nowhere/BULL.TXT"},
       "moltnray: $BOARD/nowhere/BULL.TXT: path not found; see: SYSTEM=$BOARD moltnray --check 1 "
       "10 U $BOARD/nowhere/BULL.TXT\n",
       "Runtime error 003 at 0004:0001.\n",
       3},
      {{"-q", "9", "10", "U", Bulletin()},
       "moltnray: config.9 ($BOARD/config.9): file not found; see: SYSTEM=$BOARD moltnray --check "
       "9 10 U $BOARD/BULL.TXT\n",
       "Runtime error 002 at 0002:0001.\n",
       2},
      // A wrong command line has its own lines already.
      {{"-q", "1", "10", "U"}, SyntaxText(), "", 64},
  };
  // The rows share one board and run in order. The first two write the same bulletin, since x
  // matches no user, and the failing rows after them must leave it alone, which the golden
  // comparison after the loop confirms.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    Outcome outcome = RunProcess(Run(c.arguments));
    EXPECT_EQ(WithBoardShown(outcome.console, board), c.console);
    EXPECT_EQ(outcome.output, c.output);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
  }
  EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), "small_uploads.txt"));

  // Replaces the board's configuration with one naming a directory that does not exist, so it has
  // to follow the rows above, which need the working one.
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig(dir / "elsewhere"));
  Outcome outcome = RunProcess(Run({"--quiet", "1", "10", "U", Bulletin()}));
  EXPECT_EQ(WithBoardShown(outcome.console, board),
            "Error! Users.Dat doesn't seem to be available!\n"
            "moltnray: $BOARD/elsewhere/users.dat: path not found; "
            "see: SYSTEM=$BOARD moltnray --check 1 10 U $BOARD/BULL.TXT\n");
  // The console says path not found, as in the row that ends with 3, but missing user data has its
  // own message and ends with 1.
  EXPECT_EQ(outcome.exit_code, 1);
}

}  // namespace
