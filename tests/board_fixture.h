#ifndef MOLTNRAY_TESTS_BOARD_FIXTURE_H_
#define MOLTNRAY_TESTS_BOARD_FIXTURE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "board_writer.h"
#include "program_runner.h"
#include "support/golden.h"
#include "support/temp_dir.h"

// A board in a temporary directory: SYSTEM is the directory, config.1 names
// it as the place of users.dat.
class BoardTest : public ::testing::Test {
 protected:
  void WriteBoard(const std::vector<board::BoardUser>& users);
  void WriteUsersBytes(const std::vector<unsigned char>& bytes);

  // A run of the built program with these arguments and SYSTEM set to the board.
  Invocation Run(std::vector<std::string> arguments) const;
  // A run at `time` (SOURCE_DATE_EPOCH) in the time zone `zone`: the
  // options `leading`, node 1, then `lists`, every third word of which is a
  // bulletin in the board's directory.
  Invocation PeriodRun(std::int64_t time, std::vector<std::string> leading,
                       const std::vector<std::string>& lists,
                       const std::string& zone = "UTC") const;
  // A bulletin in the board's directory, its lines without their CR.
  std::string ShownBulletin(const std::string& name) const;
  std::string Bulletin() const { return dir / "BULL.TXT"; }
  // The same run as user and group 65534 (needs root), with a copy of the
  // program that this user may run wherever the build lies.
  Invocation AsNobody(Invocation invocation) const;

  // Runs --check and compares its output, the board's directory shown as
  // $BOARD, with the golden check/NAME; --check writes nothing and says
  // nothing on the console.
  void ExpectCheck(const Invocation& invocation, const std::string& golden, int exit_code);

  static std::string CreatedText(const std::string& name);
  // The console of a run with a wrong number of operands, after the banner.
  static std::string SyntaxText();
  // The console of a run that finds no users.dat.
  static std::string NoUserFileText();

  TempDir dir;
};

// `invocation` as user and group 65534 (needs root), with a copy of the
// built program in `directory`, which that user may run wherever the build
// lies.
Invocation AsNobodyIn(Invocation invocation, const std::string& directory);

// Every file under `path` with its bytes, and every directory and link:
// what a run that must change nothing leaves as it was.
std::map<std::string, std::string> Snapshot(const std::string& path);

// `text` with every `directory` in it shown as $BOARD.
std::string WithBoardShown(std::string text, const std::string& directory);

// User 65534 as the program's lines name a user: "nobody (uid 65534)", or
// "uid 65534" where the system has no name for it.
std::string NobodyShown();

// A small board that shows ties, a cut name, an empty name and location.
std::vector<board::BoardUser> SmallBoard();

#endif  // MOLTNRAY_TESTS_BOARD_FIXTURE_H_
