/*
 * Builds throwaway boards for the tests, describes runs of the program on them and turns what a
 * run leaves into text fit for comparison. A test writes the board first, then gets an Invocation
 * from Run or PeriodRun, may pass it through AsNobody, and hands it to RunProcess or ExpectCheck.
 * The builders start nothing themselves; the temporary directory is the state that the fixture's
 * methods share.
 */
#include "board_fixture.h"

#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <utility>

void BoardTest::WriteBoard(const std::vector<board::BoardUser>& users) {
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig(dir.path));
  WriteUsersBytes(board::EncodeUsers(users));
}

void BoardTest::WriteUsersBytes(const std::vector<unsigned char>& bytes) {
  // An existing config.1 stays, so a test can put its own there first; WriteBoard, by contrast,
  // replaces it each time.
  if (!FileExists(dir / "config.1")) {
    board::WriteFileBytes(dir / "config.1", board::EncodeConfig(dir.path));
  }
  board::WriteFileBytes(dir / "users.dat", bytes);
}

Invocation BoardTest::Run(std::vector<std::string> arguments) const {
  Invocation invocation;
  invocation.arguments = std::move(arguments);
  invocation.environment["SYSTEM"] = dir.path;
  return invocation;
}

Invocation BoardTest::PeriodRun(std::int64_t time, std::vector<std::string> leading,
                                const std::vector<std::string>& lists,
                                const std::string& zone) const {
  leading.push_back("1");
  for (std::size_t i = 0; i < lists.size(); ++i) {
    // Words come in threes, so indexes 2, 5, 8 are file names: {"10", "U", "BULL.TXT"} keeps "10"
    // and "U" and puts the directory before "BULL.TXT".
    leading.push_back(i % 3 == 2 ? dir / lists[i] : lists[i]);
  }
  Invocation invocation = Run(std::move(leading));
  invocation.environment["SOURCE_DATE_EPOCH"] = std::to_string(time);
  invocation.environment["TZ"] = zone;
  return invocation;
}

std::string BoardTest::ShownBulletin(const std::string& name) const {
  std::string text = ReadFile(dir / name);
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

std::map<std::string, std::string> Snapshot(const std::string& path) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    const std::string name = entry.path().string();
    // Links are tested first because is_directory and is_regular_file follow them: a link to a
    // directory would otherwise be recorded as "directory" and a changed target go unseen.
    if (entry.is_symlink()) {
      files[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      files[name] = "directory";
    } else if (entry.is_regular_file()) {
      files[name] = ReadFile(name);
    } else {
      files[name] = "other";
    }
  }
  return files;
}

Invocation AsNobodyIn(Invocation invocation, const std::string& directory) {
  invocation.program = directory + "/moltnray";
  // The copy is made while the invocation is built, not when it runs. Overwriting lets a test do
  // this repeatedly in one directory; without it the second copy_file would throw.
  std::filesystem::copy_file(MOLTNRAY_PROGRAM, invocation.program,
                             std::filesystem::copy_options::overwrite_existing);
  ::chmod(invocation.program.c_str(), 0755);
  invocation.as_nobody = true;
  return invocation;
}

Invocation BoardTest::AsNobody(Invocation invocation) const {
  return AsNobodyIn(std::move(invocation), dir.path);
}

std::string NobodyShown() {
  const passwd* entry = ::getpwuid(65534);
  return entry ? std::string(entry->pw_name) + " (uid 65534)" : "uid 65534";
}

std::string BoardTest::CreatedText(const std::string& name) {
  return BannerText() + "  .-.---> Created " + name + " successfully.\n -' `-'\n";
}

void BoardTest::ExpectCheck(const Invocation& invocation, const std::string& golden,
                            int exit_code) {
  // Taken after the invocation was built, so a program copy that AsNobody put in the board is in
  // both listings.
  std::vector<std::string> before = ListDirectory(dir.path);
  Outcome outcome = RunProcess(invocation);
  EXPECT_TRUE(MatchesGolden(WithBoardShown(outcome.output, dir.path), "check/" + golden));
  EXPECT_EQ(outcome.exit_code, exit_code) << golden;
  EXPECT_EQ(outcome.console, "") << golden;
  EXPECT_EQ(ListDirectory(dir.path), before) << golden;
}

std::string WithBoardShown(std::string text, const std::string& directory) {
  // Each search restarts at the beginning, so the loop ends only if `directory` is not empty and
  // does not occur within "$BOARD".
  for (std::size_t at; (at = text.find(directory)) != std::string::npos;) {
    text.replace(at, directory.size(), "$BOARD");
  }
  return text;
}

std::string BoardTest::NoUserFileText() {
  std::string text = BannerText();
  text += "Error! Users.Dat doesn't seem to be available!\n";
  return text;
}

std::string BoardTest::SyntaxText() {
  return " -.  .-.\n"
         "  `--' `-> Syntax - MoltnRay.Exe <Node> <Num_On_Bull> <U|D> <Outfile>\n"
         "Try 'moltnray --help' for the modes, several lists and the options.\n";
}

// The golden bulletins depend on these values. Ada and Grace tie at 12884901888, which is 12 *
// 2^30 and too big for 32 bits; a list of 10 has room for all six records.
std::vector<board::BoardUser> SmallBoard() {
  return {
      {"Ada Lovelace", "London", 880, 410, 12884901888.0, 2147483648.0},
      {"Bartholomew Fitzgerald-Smythe", "Tunbridge Wells, Kent", 42, 7, 700.0, 5.0},
      {"", "", 1, 0, 0.0, 700000000000.0},
      {"Grace Hopper", "Arlington, VA", 905, 377, 12884901888.0, 1000.0},
      {"Lurker", "Somewhere", 3400, -2, 0.0, 193273528320.0},
      {"Sam", "Cardiff", 12, 2, 999.0, 999.0},
  };
}
