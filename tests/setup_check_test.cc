// moltnray --check on a healthy host and on each common broken setup: the
// facts it prints (the board's directory shown as $BOARD), its exit code,
// and that it changes nothing; with a run's lists, also how each is read
// and the stop the run's read pass meets.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "board_fixture.h"

namespace {

using SetupCheckTest = BoardTest;

TEST_F(SetupCheckTest, AHealthyHost) {
  WriteBoard(SmallBoard());
  ExpectCheck(Run({"--check", "1"}), "healthy.txt", 0);
  ExpectCheck(Run({"--exclude", "lurker", "--exclude", "Nobody", "--check", "1"}),
              "healthy_excluded.txt", 0);
}

TEST_F(SetupCheckTest, BrokenSetups) {
  // Each on a board of its own: config.NODE under the name and with the
  // directory and size given, users.dat the small board's, cut if asked.
  enum class Environment { kBoard, kNone, kMissingSystem };
  const struct {
    const char* golden;
    std::string node;
    Environment environment;
    const char* config_name;
    const char* users_directory;  // below the board; "" for the board itself
    std::size_t config_size;
    std::size_t users_bytes;  // 0: every record
    int exit_code;
  } cases[] = {
      {"wrong_node.txt", "7", Environment::kBoard, "config.1", "", host::kConfigBlockSize, 0, 2},
      {"no_system.txt", "no-such-node-here", Environment::kNone, "config.1", "",
       host::kConfigBlockSize, 0, 2},
      {"missing_system.txt", "1", Environment::kMissingSystem, "config.1", "",
       host::kConfigBlockSize, 0, 3},
      {"config_upper_case.txt", "1", Environment::kBoard, "CONFIG.1", "", host::kConfigBlockSize, 0,
       0},
      {"short_config.txt", "1", Environment::kBoard, "CONFIG.1", "", 9999, 0, 100},
      {"users_missing.txt", "1", Environment::kBoard, "CONFIG.1", "data", host::kConfigBlockSize, 0,
       1},
      {"damaged_size.txt", "1", Environment::kBoard, "config.1", "", host::kConfigBlockSize, 2500,
       100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    for (const std::string& name : ListDirectory(dir.path)) {
      std::filesystem::remove_all(dir / name);
    }
    std::vector<unsigned char> users = board::EncodeUsers(SmallBoard());
    if (c.users_bytes != 0) users.resize(c.users_bytes);
    board::WriteFileBytes(dir / "users.dat", users);
    const std::string users_directory =
        *c.users_directory == '\0' ? dir.path : dir / c.users_directory;
    board::WriteFileBytes(dir / c.config_name, board::EncodeConfig(users_directory, c.config_size));
    Invocation invocation = Run({"--check", c.node});
    if (c.environment == Environment::kNone) invocation.environment.clear();
    if (c.environment == Environment::kMissingSystem) {
      invocation.environment["SYSTEM"] = dir / "bbs";
    }
    ExpectCheck(invocation, c.golden, c.exit_code);
  }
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

  // More pairs, with the run's lists. The verdict quotes the stop the run
  // meets (a missing users.dat has an error line instead).
  const struct {
    const char* what;
    bool users_file;  // the cut users.dat above, or none at all
    std::vector<std::string> options;
    std::vector<std::string> operands;
    int exit_code;
  } cases[] = {
      {"a record cut short, then one file named twice",
       true,
       {},
       {"1", "5", "U", Bulletin(), "5", "D", Bulletin()},
       100},
      {"an exclude file missing, then no users.dat",
       false,
       {"--exclude-file", dir / "missing.txt"},
       {"1", "10", "U", Bulletin()},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(dir / "users.dat");
    if (c.users_file) WriteUsersBytes(bytes);
    std::vector<std::string> check = c.options;
    check.push_back("--check");
    check.insert(check.end(), c.operands.begin(), c.operands.end());
    std::vector<std::string> run = c.options;
    run.insert(run.end(), c.operands.begin(), c.operands.end());
    Outcome checked = RunProcess(Run(check));
    Outcome ran_too = RunProcess(Run(run));
    EXPECT_EQ(checked.exit_code, c.exit_code) << checked.output;
    EXPECT_EQ(ran_too.exit_code, c.exit_code) << ran_too.output << ran_too.console;
    if (!ran_too.output.empty()) {
      EXPECT_NE(
          checked.output.find("verdict: a run would stop: " +
                              ran_too.output.substr(0, ran_too.output.size() - 1) + " (exit code "),
          std::string::npos)
          << checked.output;
    }
    EXPECT_FALSE(FileExists(Bulletin()));
  }
}

TEST_F(SetupCheckTest, WrongOperandsAreAUsageError) {
  WriteBoard(SmallBoard());
  const std::vector<std::string> cases[] = {
      {"--check"},
      // A run's operands, less its OUTFILE: the run itself shows its syntax
      // and ends with the same code.
      {"--check", "1", "10", "U"},
      // A whole triple and one, or two, words more.
      {"--check", "1", "10", "U", Bulletin(), "extra"},
      {"--check", "1", "10", "U", Bulletin(), "extra", "words"},
      // Two triples less one word.
      {"--check", "1", "10", "U", Bulletin(), "5", "D"},
  };
  for (const std::vector<std::string>& words : cases) {
    SCOPED_TRACE(testing::PrintToString(words));
    Outcome outcome = RunProcess(Run(words));
    EXPECT_EQ(outcome.exit_code, 64);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.console,
              "moltnray: --check takes NODE, NODE OUTFILE, or NODE and one or more COUNT MODE "
              "OUTFILE\n"
              "Try 'moltnray --help' for more information.\n");
    std::vector<std::string> run(words.begin() + 1, words.end());
    EXPECT_EQ(RunProcess(Run(run)).exit_code, 64);
  }
  EXPECT_FALSE(FileExists(Bulletin()));
}

// The whole report of a check of two lists, one of them with a COUNT that
// a run reads as no rows.
TEST_F(SetupCheckTest, TheListsOfARun) {
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), "earlier");
  ExpectCheck(Run({"--check", "1", "10", "U", Bulletin(), "1O", "m", dir / "posters.txt"}),
              "lists.txt", 0);
}

// How a run reads each COUNT and MODE. The texts a run takes silently but
// that are likely mistakes are warnings: --check still says a run works,
// and the run does.
TEST_F(SetupCheckTest, EachListsCountAndModeAsTheRunReadsThem) {
  WriteBoard(SmallBoard());  // 6 users
  const std::string not_a_number =
      " is not a number: the table will have no rows (a count is decimal, or hexadecimal after "
      "'$', within 32 bits)";
  const std::string not_a_mode =
      " (a mode is one of U u D d C c M m; any other text ranks by downloaded bytes)";
  // A run reads 255 characters of it: spaces only, no digit.
  const std::string long_count = std::string(255, ' ') + "7";
  const struct {
    std::string count, mode;
    std::string count_line, mode_line;  // "warning: " when flagged
    int rows;                           // in the table of the read pass
  } cases[] = {
      {"10", "U", "COUNT '10' keeps 10 rows", "MODE 'U' ranks by uploaded bytes", 6},
      {"1", "u", "COUNT '1' keeps 1 row", "MODE 'u' ranks by uploaded bytes", 1},
      {"+2", "D", "COUNT '+2' keeps 2 rows", "MODE 'D' ranks by downloaded bytes", 2},
      {"$A", "d", "COUNT '$A' keeps 10 rows", "MODE 'd' ranks by downloaded bytes", 6},
      {" 3", "C", "COUNT ' 3' keeps 3 rows", "MODE 'C' ranks by calls", 3},
      {"0", "c", "COUNT '0' keeps 0 rows", "MODE 'c' ranks by calls", 0},
      {"-1", "M", "COUNT '-1' lists every user (65535 rows)", "MODE 'M' ranks by messages", 6},
      {"$ffff", "m", "COUNT '$ffff' keeps 65535 rows", "MODE 'm' ranks by messages", 6},
      {"1O", "Up", "warning: COUNT '1O'" + not_a_number,
       "warning: MODE 'Up' ranks by downloaded bytes" + not_a_mode, 0},
      {"", "UL", "warning: COUNT ''" + not_a_number,
       "warning: MODE 'UL' ranks by downloaded bytes" + not_a_mode, 0},
      {"2147483648", "x", "warning: COUNT '2147483648'" + not_a_number,
       "warning: MODE 'x' ranks by downloaded bytes" + not_a_mode, 0},
      {long_count, "U ", "warning: COUNT '" + long_count + "'" + not_a_number,
       "warning: MODE 'U ' ranks by downloaded bytes" + not_a_mode, 0},
      {"70000", "C\x1b", "warning: COUNT '70000' keeps 4464 rows (the remainder after 65536)",
       "warning: MODE 'C\\x1B' ranks by downloaded bytes" + not_a_mode, 6},
      {"65536", "", "warning: COUNT '65536' keeps 0 rows (the remainder after 65536)",
       "warning: MODE '' ranks by downloaded bytes" + not_a_mode, 0},
      {"-65535", "u", "warning: COUNT '-65535' keeps 1 row (the remainder after 65536)",
       "MODE 'u' ranks by uploaded bytes", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("COUNT '" + c.count + "' MODE '" + c.mode + "'");
    Outcome checked = RunProcess(Run({"--check", "1", c.count, c.mode, Bulletin()}));
    const std::string& output = checked.output;
    for (const std::string& reading : {c.count_line, c.mode_line}) {
      std::string line = reading.starts_with("warning: ")
                             ? "\nwarning: list 1: " + reading.substr(9) + "\n"
                             : "\nlist 1: " + reading + "\n";
      EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
    }
    EXPECT_NE(output.find("\nread pass: goes through 6 records: list 1 has " +
                          std::to_string(c.rows) + (c.rows == 1 ? " row\n" : " rows\n")),
              std::string::npos)
        << output;
    EXPECT_EQ(checked.exit_code, 0) << output;
    EXPECT_EQ(RunProcess(Run({"1", c.count, c.mode, Bulletin()})).exit_code, 0);
  }
}

// The run's read pass, made by --check with the lists' tables: the stop a
// run meets there, at the record that calls for it, with the run's code.
TEST_F(SetupCheckTest, TheReadPassStopsWhereTheRunStops) {
  const double max = std::numeric_limits<double>::max();
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  const std::vector<std::string> uploads = {"10", "U"};
  const std::vector<std::string> both = {"10", "U", "3", "d"};
  const struct {
    const char* what;
    std::vector<board::BoardUser> users;
    std::size_t cut_to;              // bytes of users.dat kept, 0: all
    std::vector<std::string> lists;  // COUNT MODE each, a bulletin of its own
    std::string line;
    int exit_code;
  } cases[] = {
      {"a NaN key compared",
       {{"A", "", 0, 0, 5, 0}, {"B", "", 0, 0, 1, 0}, {"C", "", 0, 0, nan, 0}},
       0,
       uploads,
       "read pass: stops at record 2 (at byte 2000): the ranking compares a key that is not a "
       "number (NaN) (error 207)",
       207},
      {"a NaN key that only the second list ranks",
       {{"A", "", 0, 0, 5, 1}, {"B", "", 0, 0, 1, nan}, {"C", "", 0, 0, 2, 3}},
       0,
       both,
       "read pass: stops at record 1 (at byte 1000): the ranking compares a key that is not a "
       "number (NaN) (error 207)",
       207},
      {"the second list's NaN, then a total that overflows, then the first list's NaN",
       {{"A", "", 0, 0, 5, 1},
        {"B", "", 0, 0, 1, nan},
        {"C", "", 0, 0, max, 0},
        {"D", "", 0, 0, max, 0},
        {"E", "", 0, 0, nan, 0}},
       0,
       both,
       "read pass: stops at record 1 (at byte 1000): the ranking compares a key that is not a "
       "number (NaN) (error 207)",
       207},
      {"a NaN that no list ranks",
       {{"A", "", 0, 0, 5, 1}, {"B", "", 0, 0, 1, nan}, {"C", "", 0, 0, 2, 3}},
       0,
       uploads,
       "read pass: goes through 3 records: list 1 has 3 rows",
       0},
      {"totals that overflow",
       {{"A", "", 0, 0, max, 0}, {"B", "", 0, 0, 0, 0}, {"C", "", 0, 0, max, 0}},
       0,
       both,
       "read pass: stops at record 2 (at byte 2000): a total grows beyond the range of a double "
       "(error 205)",
       205},
      {"totals that are not a number",
       {{"A", "", 0, 0, 0, inf}, {"B", "", 0, 0, 0, -inf}},
       0,
       uploads,
       "read pass: stops at record 1 (at byte 1000): a total is not a number (infinities of "
       "opposite signs meet) (error 207)",
       207},
      {"a record cut short", SmallBoard(), 3500, both,
       "read pass: stops at record 3 (at byte 3000): the record is cut short, users.dat ends "
       "inside it (error 100)",
       100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<unsigned char> bytes = board::EncodeUsers(c.users);
    if (c.cut_to != 0) bytes.resize(c.cut_to);
    WriteUsersBytes(bytes);
    std::vector<std::string> operands = {"1"};
    for (std::size_t i = 0; i < c.lists.size(); i += 2) {
      operands.insert(operands.end(),
                      {c.lists[i], c.lists[i + 1], dir / ("list" + std::to_string(i) + ".txt")});
    }
    std::vector<std::string> check = operands;
    check.insert(check.begin(), "--check");
    std::vector<std::string> before = ListDirectory(dir.path);
    // A few reads of users.dat each: one that read on for ever ends at the
    // bound instead (exit code 99).
    Invocation check_run = Run(check);
    Invocation run = Run(operands);
    for (Invocation* invocation : {&check_run, &run}) {
      invocation->environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
      invocation->environment["MOLTNRAY_MOST_READS"] = "100";
    }
    Outcome checked = RunProcess(check_run);
    EXPECT_NE(checked.output.find("\n" + c.line + "\n"), std::string::npos) << checked.output;
    EXPECT_EQ(ListDirectory(dir.path), before);
    Outcome ran = RunProcess(run);
    EXPECT_EQ(checked.exit_code, c.exit_code) << checked.output;
    EXPECT_EQ(ran.exit_code, checked.exit_code);
    // The verdict quotes the run's own stop message.
    if (c.exit_code != 0) {
      ASSERT_TRUE(ran.output.ends_with("\n")) << ran.output;
      EXPECT_NE(checked.output.find("verdict: a run would stop: " +
                                    ran.output.substr(0, ran.output.size() - 1) + " (exit code "),
                std::string::npos)
          << checked.output;
    }
  }
}

// Two lists that would write one file: the run refuses them as a wrong
// command line before it writes anything, and --check says which.
TEST_F(SetupCheckTest, TwoListsNamingOneBulletin) {
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), "earlier");
  ASSERT_EQ(::link(Bulletin().c_str(), (dir / "hard.txt").c_str()), 0);
  std::filesystem::create_symlink("BULL.TXT", dir / "soft.txt");
  const struct {
    const char* what;
    std::vector<std::string> names;
    std::string line;  // "" for none
    int exit_code;
  } cases[] = {
      {"the same name",
       {Bulletin(), Bulletin()},
       Bulletin() + ": the same bulletin as " + Bulletin(),
       64},
      {"names that differ in case",
       {dir / "new.txt", dir / "NEW.TXT"},
       dir / "NEW.TXT" + ": the same bulletin as " + dir / "new.txt",
       64},
      {"a hard link",
       {Bulletin(), dir / "hard.txt"},
       dir / "hard.txt" + ": the same bulletin as " + Bulletin(),
       64},
      {"a symbolic link",
       {dir / "soft.txt", Bulletin()},
       Bulletin() + ": the same bulletin as " + dir / "soft.txt",
       64},
      {"one descriptor under two names",
       {"/dev/stdout", "/dev/fd/1"},
       "/dev/fd/1: the same bulletin as /dev/stdout",
       64},
      {"the third as the first",
       {dir / "a.txt", dir / "b.txt", dir / "A.txt"},
       dir / "A.txt" + ": the same bulletin as " + dir / "a.txt",
       64},
      {"the third as the second",
       {dir / "a.txt", dir / "b.txt", dir / "B.txt"},
       dir / "B.txt" + ": the same bulletin as " + dir / "b.txt",
       64},
      {"two files", {Bulletin(), dir / "other.txt"}, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> operands = {"1"};
    for (const std::string& name : c.names) operands.insert(operands.end(), {"5", "U", name});
    std::vector<std::string> check = operands;
    check.insert(check.begin(), "--check");
    std::vector<std::string> before = ListDirectory(dir.path);
    Outcome checked = RunProcess(Run(check));
    EXPECT_EQ(checked.exit_code, c.exit_code) << checked.output;
    if (!c.line.empty()) {
      EXPECT_NE(checked.output.find("\nsame bulletin: " + c.line +
                                    "; each list needs a file of its own\n"),
                std::string::npos)
          << checked.output;
    } else {
      EXPECT_EQ(checked.output.find("same bulletin"), std::string::npos) << checked.output;
    }
    EXPECT_EQ(ListDirectory(dir.path), before);
    Outcome ran = RunProcess(Run(operands));
    EXPECT_EQ(ran.exit_code, c.exit_code);
    if (c.exit_code == 64) {
      EXPECT_EQ(ListDirectory(dir.path), before);
      EXPECT_EQ(ReadFile(Bulletin()), "earlier");
    }
  }
}

// The template serves every list's mode, or the run refuses it.
TEST_F(SetupCheckTest, TheTemplateServesEveryListsMode) {
  WriteBoard(SmallBoard());
  const std::string file = dir / "uploads.tpl";
  WriteFile(file, "%%row U\n{rank}\n");
  const struct {
    std::vector<std::string> modes;
    int exit_code;
  } cases[] = {
      {{"U", "u"}, 0},
      {{"U", "C"}, 64},
      {{"x", "U"}, 64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.modes));
    std::vector<std::string> operands = {"--template", file, "1"};
    for (std::size_t i = 0; i < c.modes.size(); ++i) {
      operands.insert(operands.end(), {"5", c.modes[i], dir / ("b" + std::to_string(i))});
    }
    std::vector<std::string> check = operands;
    check.insert(check.begin() + 2, "--check");
    Outcome checked = RunProcess(Run(check));
    Outcome ran = RunProcess(Run(operands));
    EXPECT_EQ(checked.exit_code, c.exit_code) << checked.output;
    EXPECT_EQ(ran.exit_code, c.exit_code) << ran.console;
    if (c.exit_code != 0) {
      const std::string wrong =
          file + ":3:1: no %%row section for mode " + (c.modes[0] == "x" ? "D" : "C");
      EXPECT_NE(checked.output.find("\ntemplate: " + wrong + "\n"), std::string::npos)
          << checked.output;
      EXPECT_NE(ran.console.find(wrong), std::string::npos) << ran.console;
    }
  }
}

// Without lists to rank, --check still refuses a template that no run
// could use; one that serves some mode is no stop. A run says which mode
// it lacks.
TEST_F(SetupCheckTest, ATemplateNoModeCanUseIsWrongWithoutLists) {
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), "earlier");
  const std::string file = dir / "art.tpl";
  const std::string none = file + ": no %%row section: a run in any mode stops here";
  const struct {
    const char* text;
    bool with_bulletin;  // NODE OUTFILE, or NODE alone
    std::string wrong;   // empty: a run would work
  } cases[] = {
      {"%%header\nTop users\n%%footer\nend\n", true, none},
      {"%%header\nTop users\n%%footer\nend\n", false, none},
      {"a comment, no section at all\n", true, none},
      {"", true, none},
      {"%%header\nTop users\n%%row C\n{rank}\n", true, ""},
      {"%%row\n{rank}\n", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text) + (c.with_bulletin ? " NODE OUTFILE" : " NODE"));
    WriteFile(file, c.text);
    std::vector<std::string> operands = {"--template", file, "--check", "1"};
    if (c.with_bulletin) operands.push_back(Bulletin());
    Outcome checked = RunProcess(Run(operands));
    if (c.wrong.empty()) {
      EXPECT_EQ(checked.exit_code, 0) << checked.output;
      // A bulletin is written on a disk, whose room only writing tells.
      const std::string verdict =
          c.with_bulletin
              ? "\nverdict: a run would work; room on the disk is known only when written\n"
              : "\nverdict: a run would work\n";
      EXPECT_NE(checked.output.find(verdict), std::string::npos) << checked.output;
      continue;
    }
    EXPECT_EQ(checked.exit_code, 64) << checked.output;
    EXPECT_NE(checked.output.find("\ntemplate: " + c.wrong + "\n"), std::string::npos)
        << checked.output;
    EXPECT_NE(checked.output.find("\nverdict: a run would stop: " + c.wrong + " (exit code 64)\n"),
              std::string::npos)
        << checked.output;
  }
  EXPECT_EQ(ReadFile(Bulletin()), "earlier");

  WriteFile(file, "%%header\nTop users\n%%footer\nend\n");
  Outcome ran = RunProcess(Run({"--template", file, "1", "10", "U", Bulletin()}));
  EXPECT_EQ(ran.exit_code, 64);
  EXPECT_NE(ran.console.find(file + ":5:1: no %%row section for mode U"), std::string::npos)
      << ran.console;
  EXPECT_EQ(ReadFile(Bulletin()), "earlier");
}

}  // namespace
