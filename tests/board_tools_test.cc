// The made-up boards to try the program on: make_sample_board and
// make_large_board, their options, and a run of the command they print.
#include <filesystem>

#include "board_fixture.h"

namespace {

// Describes a run of one of the board tools without starting it. The working directory matters for
// relative names: a "board" operand then lands in the test's own directory.
Invocation Tool(const std::string& program, std::vector<std::string> arguments,
                const std::string& working_directory) {
  Invocation invocation;
  invocation.program = program;
  invocation.arguments = std::move(arguments);
  invocation.working_directory = working_directory;
  return invocation;
}

// The built program, as a tool names it: by its absolute path.
std::string Program() { return std::filesystem::canonical(MOLTNRAY_PROGRAM).string(); }

// The "Try: ..." line a tool printed, run by the shell as cron runs it:
// nothing but HOME and cron's PATH, which lacks the build, and HOME as the
// working directory, where the run may make no file.
Outcome RunPrintedCommand(const std::string& printed, const std::string& extra = "") {
  std::string::size_type at = printed.find("Try: ");
  EXPECT_NE(at, std::string::npos) << printed;
  std::string command = printed.substr(at + 5, printed.find('\n', at) - at - 5);
  const std::string program = " " + Program() + " ";
  EXPECT_NE(command.find(program), std::string::npos) << command;
  if (!extra.empty()) command.replace(command.find(program) + program.size(), 0, extra + " ");
  TempDir home;
  Invocation shell;
  shell.program = "/usr/bin/env";
  shell.arguments = {"-i", "HOME=" + home.path, "PATH=/usr/bin:/bin", "/bin/sh", "-c", command};
  shell.working_directory = home.path;
  Outcome outcome = RunProcess(shell);
  EXPECT_EQ(ListDirectory(home.path), std::vector<std::string>{}) << command;
  return outcome;
}

TEST(BoardTools, HelpIsHelpAndAWrongWordIs64) {
  TempDir dir;
  for (const char* program : {MAKE_SAMPLE_BOARD_PROGRAM, MAKE_LARGE_BOARD_PROGRAM}) {
    SCOPED_TRACE(program);
    const std::string name = std::filesystem::path(program).filename().string();
    for (const char* help : {"--help", "-h"}) {
      Outcome outcome = RunProcess(Tool(program, {help}, dir.path));
      EXPECT_EQ(outcome.exit_code, 0);
      // rfind with position 0 can match only at the start, so this asks whether the output begins
      // with the usage line.
      EXPECT_EQ(outcome.output.rfind("Usage: " + name + " [--nodes K] [--dos-dir", 0), 0u)
          << outcome.output;
      EXPECT_NE(outcome.output.find("Sysop and Sysop Test"), std::string::npos);
      EXPECT_EQ(outcome.console, "");
    }
    // 0 lies just below the accepted range. The board operand is there so that a tool which made
    // the board before checking its options would be caught by the empty listing below. That
    // listing also means the second tool starts in an empty directory.
    Outcome wrong = RunProcess(Tool(program, {"--nodes", "0", "board"}, dir.path));
    EXPECT_EQ(wrong.exit_code, 64);
    EXPECT_EQ(wrong.console, name + ": --nodes takes a number of nodes from 1 to 999, not '0'\n" +
                                 "Try '" + name + " --help' for more information.\n");
    // No board is made, and no directory of the option's name.
    EXPECT_TRUE(ListDirectory(dir.path).empty());
  }
}

// The sample board of several DOS-named nodes: each node's bulletins are
// the sample board's of old, and the sysop's two accounts are its first.
TEST(BoardTools, SampleBoardOfDosNamedNodes) {
  TempDir dir;
  Outcome made =
      RunProcess(Tool(MAKE_SAMPLE_BOARD_PROGRAM,
                      {"--nodes", "3", "--dos-dir", "C:\\BBS\\DATA", dir / "disk"}, dir.path));
  ASSERT_EQ(made.exit_code, 0) << made.console;
  EXPECT_EQ(made.output, "Board written to " + (dir / "disk") + ": config.1 to config.3 and " +
                             (dir / "disk") +
                             "/BBS/DATA/USERS.DAT\n"
                             "The configurations name C:\\BBS\\DATA: give moltnray --drive C=" +
                             (dir / "disk") + "\nTry: SYSTEM='C:\\BBS' " + Program() +
                             " --drive C=" + (dir / "disk") + " 1 10 U 'C:\\BBS\\BULL.TXT'\n");
  Outcome tried = RunPrintedCommand(made.output);
  EXPECT_EQ(tried.exit_code, 0) << tried.console << tried.output;
  EXPECT_TRUE(MatchesGolden(ReadFile(dir / "disk/BBS/BULL.TXT"), "sample/uploads.txt"));

  const struct {
    const char* mode;
    const char* golden;
  } cases[] = {
      {"D", "sample/downloads.txt"}, {"C", "sample/callers.txt"}, {"M", "sample/posters.txt"}};
  for (const auto& c : cases) {
    Invocation run;
    run.arguments = {"--drive", "C=" + (dir / "disk"), "3", "10", c.mode, "C:\\BBS\\B.TXT"};
    run.environment["SYSTEM"] = "C:\\BBS";
    Outcome outcome = RunProcess(run);
    EXPECT_EQ(outcome.exit_code, 0) << c.mode << outcome.console;
    EXPECT_TRUE(MatchesGolden(ReadFile(dir / "disk/BBS/B.TXT"), c.golden)) << c.mode;
  }

  Outcome checked =
      RunPrintedCommand(made.output, "--exclude Sysop --exclude 'Sysop Test' --check");
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_NE(checked.output.find("excluded: \"Sysop\" matches 1 record\n"
                                "excluded: \"Sysop Test\" matches 1 record\n"),
            std::string::npos)
      << checked.output;
}

TEST(BoardTools, LargeBoardOfPlainPaths) {
  TempDir dir;
  // The node count is joined with "=" here and was a separate word above, so both spellings are
  // tried.
  Outcome made = RunProcess(
      Tool(MAKE_LARGE_BOARD_PROGRAM, {"--nodes=2", dir / "board", "40", "descending"}, dir.path));
  ASSERT_EQ(made.exit_code, 0) << made.console;
  // The listing is compared whole, so a stray file or a third configuration fails the test.
  EXPECT_EQ(ListDirectory(dir / "board"),
            (std::vector<std::string>{"config.1", "config.2", "users.dat"}));
  // 40 users at 1000 bytes a record.
  EXPECT_EQ(ReadFile(dir / "board/users.dat").size(), 40000u);
  Outcome checked =
      RunPrintedCommand(made.output, "--exclude Sysop --exclude 'Sysop Test' --check");
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_NE(checked.output.find("users.dat size: 40000 bytes: 40 users\n"
                                "excluded: \"Sysop\" matches 1 record\n"
                                "excluded: \"Sysop Test\" matches 1 record\n"),
            std::string::npos)
      << checked.output;
  // Descending: the sysop's first record leads the table.
  Invocation run;
  // Node 2 and a list of one place: only the leading record can appear in the bulletin.
  run.arguments = {"2", "1", "U", dir / "board/TOP.TXT"};
  run.environment["SYSTEM"] = dir / "board";
  ASSERT_EQ(RunProcess(run).exit_code, 0);
  // The spaces after the name are part of the check: "Sysop Test" in first place would not match.
  EXPECT_NE(ReadFile(dir / "board/TOP.TXT").find("@X07Sysop         "), std::string::npos);
}

}  // namespace
