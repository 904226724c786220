// moltnray --check on a healthy host and on each common broken setup: the
// facts it prints (the board's directory shown as $BOARD), its exit code,
// and that it changes nothing.
#include <unistd.h>

#include <filesystem>

#include "board_fixture.h"

namespace {

class SetupCheckTest : public BoardTest {
 protected:
  // Runs --check and compares its output with the golden check/NAME.
  void ExpectCheck(const Invocation& invocation, const std::string& golden, int exit_code) {
    std::vector<std::string> before = ListDirectory(dir.path);
    Outcome outcome = RunProcess(invocation);
    std::string output = outcome.output;
    for (std::size_t at; (at = output.find(dir.path)) != std::string::npos;) {
      output.replace(at, dir.path.size(), "$BOARD");
    }
    EXPECT_TRUE(MatchesGolden(output, "check/" + golden));
    EXPECT_EQ(outcome.exit_code, exit_code) << golden;
    EXPECT_EQ(outcome.console, "") << golden;
    EXPECT_EQ(ListDirectory(dir.path), before) << golden;
  }
};

TEST_F(SetupCheckTest, AHealthyHost) {
  WriteBoard(SmallBoard());
  ExpectCheck(Run({"--check", "1"}), "healthy.txt", 0);
  ExpectCheck(Run({"--exclude", "lurker", "--exclude", "Nobody", "--check", "1"}),
              "healthy_excluded.txt", 0);
}

TEST_F(SetupCheckTest, BrokenSetups) {
  WriteBoard(SmallBoard());
  ExpectCheck(Run({"--check", "7"}), "wrong_node.txt", 2);

  Invocation no_system = Run({"--check", "no-such-node-here"});
  no_system.environment.clear();
  ExpectCheck(no_system, "no_system.txt", 2);

  Invocation missing_system = Run({"--check", "1"});
  missing_system.environment["SYSTEM"] = dir / "bbs";
  ExpectCheck(missing_system, "missing_system.txt", 3);

  std::filesystem::rename(dir / "config.1", dir / "CONFIG.1");
  ExpectCheck(Run({"--check", "1"}), "config_upper_case.txt", 0);

  board::WriteFileBytes(dir / "CONFIG.1", board::EncodeConfig(dir.path, 9999));
  ExpectCheck(Run({"--check", "1"}), "short_config.txt", 100);

  board::WriteFileBytes(dir / "CONFIG.1", board::EncodeConfig(dir / "data"));
  ExpectCheck(Run({"--check", "1"}), "users_missing.txt", 1);

  board::WriteFileBytes(dir / "CONFIG.1", board::EncodeConfig(dir.path));
  std::vector<unsigned char> bytes = board::EncodeUsers(SmallBoard());
  bytes.resize(2500);
  WriteUsersBytes(bytes);
  ExpectCheck(Run({"--check", "1"}), "damaged_size.txt", 100);
}

TEST_F(SetupCheckTest, WhatARunWouldDoWithTheBulletin) {
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), "earlier");
  ExpectCheck(Run({"--check", "1", Bulletin()}), "bulletin_replaced.txt", 0);
  ExpectCheck(Run({"--check", "1", dir / "new.txt"}), "bulletin_created.txt", 0);
  ASSERT_EQ(::link(Bulletin().c_str(), (dir / "second-name.txt").c_str()), 0);
  ExpectCheck(Run({"--check", "1", Bulletin()}), "bulletin_in_place.txt", 0);
  // Refused: a host file under another name, and a name that leads nowhere.
  ExpectCheck(Run({"--check", "1", dir / "USERS.DAT"}), "bulletin_host_file.txt", 5);
  ExpectCheck(Run({"--check", "1", dir / "nowhere/BULL.TXT"}), "bulletin_nowhere.txt", 3);
}

// Where a run would meet two faults, --check names the one it meets first:
// users.dat is read before the bulletin is made.
TEST_F(SetupCheckTest, TwoFaultsAtOnceNameTheStopTheRunMeetsFirst) {
  std::vector<unsigned char> bytes = board::EncodeUsers(SmallBoard());
  bytes.resize(2500);
  WriteUsersBytes(bytes);
  ExpectCheck(Run({"--check", "1", dir / "nowhere/BULL.TXT"}), "two_faults.txt", 100);
  Outcome ran = RunProcess(Run({"1", "10", "U", dir / "nowhere/BULL.TXT"}));
  EXPECT_EQ(ran.output, "Runtime error 100 at 0003:0002.\n");
  EXPECT_EQ(ran.exit_code, 100);
}

TEST_F(SetupCheckTest, WrongOperandsAreAUsageError) {
  WriteBoard(SmallBoard());
  const std::vector<std::string> cases[] = {
      {"--check"},
      // The operands of a run, less one: the run itself shows its syntax
      // and ends with the same code.
      {"--check", "1", "10", "U"},
      {"--check", "1", "10", "U", Bulletin(), "extra", "words"},
  };
  for (const std::vector<std::string>& words : cases) {
    SCOPED_TRACE(testing::PrintToString(words));
    Outcome outcome = RunProcess(Run(words));
    EXPECT_EQ(outcome.exit_code, 64);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.console,
              "moltnray: --check takes NODE and an optional OUTFILE\n"
              "Try 'moltnray --help' for more information.\n");
  }
  EXPECT_EQ(RunProcess(Run({"1", "10", "U"})).exit_code, 64);
  EXPECT_FALSE(FileExists(Bulletin()));
}

}  // namespace
