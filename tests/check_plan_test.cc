// --check tells the log as the run meets it, and says where only writing
// can tell whether a run works: the disk's room.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

class CheckPlanTest : public BoardTest {
 protected:
  // At a fixed time: Fri 25 Dec 2026 04:30:07 in UTC.
  Invocation At(std::vector<std::string> arguments) const {
    Invocation run = Run(std::move(arguments));
    run.environment["SOURCE_DATE_EPOCH"] = "1798173007";
    run.environment["TZ"] = "UTC";
    return run;
  }

  // As a user whom permissions bind: 65534 under root.
  Invocation AsOrdinaryUser(Invocation invocation) const {
    return ::geteuid() == 0 ? AsNobody(std::move(invocation)) : invocation;
  }

  // A directory any user may write bulletins into.
  std::string Open() const {
    const std::string out = dir / "out";
    std::filesystem::create_directories(out);
    ::chmod(out.c_str(), 0777);
    return out;
  }
};

struct LogSetup {
  const char* what;
  std::function<std::string(const std::string& board)> make;  // the log's name
  // --check's "log:" line after "log: NAME", and what the run says of the
  // log after "moltnray: " ($BOARD: the board), empty for nothing.
  std::string fact;
  std::string told;
  bool needs_root = false;  // another user's file is made by root alone
};

// The run's words of its log are --check's: the line that a run under
// --quiet writes alone is --check's warning, and both exit 0.
TEST_F(CheckPlanTest, TheLogIsToldAsTheRunMeetsIt) {
  WriteBoard(SmallBoard());
  const std::string out = Open();
  const std::string denied = "cannot be opened: access denied; the run goes on without it";
  const LogSetup cases[] = {
      {"new, in a directory this user may write",
       [](const std::string& b) { return b + "/out/new.log"; },
       ": a run makes it and adds its line", ""},
      {"a character device, written as it stands", [](const std::string&) { return "/dev/null"; },
       ": a run adds its line, written as it stands: a FIFO or a character device; whether it "
       "takes every byte is known only when written",
       ""},
      {"new, in a directory this user may not write",
       [](const std::string& b) {
         std::filesystem::create_directory(b + "/shut");
         ::chmod((b + "/shut").c_str(), 0555);
         return b + "/shut/x.log";
       },
       ": refused: access denied, this user may not make a file in its directory",
       "log $BOARD/shut/x.log: " + denied},
      {"in a directory that is not there", [](const std::string& b) { return b + "/no/x.log"; },
       ": refused: path not found",
       "log $BOARD/no/x.log: cannot be opened: path not found; the run goes on without it"},
      {"a directory",
       [](const std::string& b) {
         std::filesystem::create_directory(b + "/out/dir.log");
         return b + "/out/dir.log";
       },
       ": refused: access denied, it is a directory", "log $BOARD/out/dir.log: " + denied},
      {"a link another user made, to a file of root's",
       [](const std::string& b) {
         const std::string log = b + "/out/link.log";
         const std::string real = b + "/out/real.log";
         board::WriteFileBytes(real, {});
         ::chmod(real.c_str(), 0666);
         std::filesystem::create_symlink(real, log);
         EXPECT_EQ(::lchown(log.c_str(), 1234, 1234), 0);
         return log;
       },
       ": refused: a symbolic link owned by another user is in its name (only links of this "
       "user, of root or of the owner of the file they lead to are followed)",
       "log $BOARD/out/link.log: " + denied, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && ::geteuid() != 0) continue;
    const std::string log = c.make(dir.path);
    const std::vector<std::string> lists = {"1", "10", "U", out + "/BULL.TXT"};
    std::vector<std::string> check = {"--log", log, "--check"};
    check.insert(check.end(), lists.begin(), lists.end());
    std::vector<std::string> run = {"-q", "--log", log};
    run.insert(run.end(), lists.begin(), lists.end());

    const bool existed = std::filesystem::exists(std::filesystem::symlink_status(log));
    Outcome checked = RunProcess(AsOrdinaryUser(At(check)));
    EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(log)), existed);
    Outcome ran = RunProcess(AsOrdinaryUser(At(run)));
    EXPECT_EQ(checked.exit_code, 0) << checked.output;
    EXPECT_EQ(ran.exit_code, 0) << ran.console;
    const std::string report = "\n" + WithBoardShown(checked.output, dir.path);
    const std::string console = WithBoardShown(ran.console, dir.path);
    const std::string shown = WithBoardShown(log, dir.path);
    EXPECT_NE(report.find("\nlog: " + shown + c.fact + "\n"), std::string::npos) << report;
    if (c.told.empty()) {
      EXPECT_EQ(console, "");
      EXPECT_EQ(report.find("warning:"), std::string::npos) << report;
      EXPECT_NE(report.find("\nverdict: a run would work;"), std::string::npos) << report;
      continue;
    }
    EXPECT_EQ(console, "moltnray: " + c.told + "\n");
    EXPECT_NE(report.find("\nwarning: " + c.told + "\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nverdict: a run would work, with 1 warning above;"), std::string::npos)
        << report;
  }
}

struct RoomCase {
  const char* what;
  std::vector<std::string> arguments;  // after --check; $OUT: the open directory
  bool known_when_written;
};

// A run that would work and writes a bulletin or the history on a disk
// works only if the disk has room: the verdict says that this is known
// only when written. A device, the console and a run that stops have no
// such part.
TEST_F(CheckPlanTest, RoomOnTheDiskIsKnownOnlyWhenWritten) {
  WriteBoard(SmallBoard());
  const std::string out = Open();
  const std::string history = out + "/H.HST";
  const RoomCase cases[] = {
      {"the node alone", {"1"}, false},
      {"a bulletin", {"1", "$OUT/B.TXT"}, true},
      {"the lists of a run", {"1", "10", "U", "$OUT/B.TXT", "5", "C", "/dev/null"}, true},
      {"a device alone", {"1", "10", "U", "/dev/null"}, false},
      {"a run that stops", {"1", "10", "U", "$OUT/none/B.TXT"}, false},
      {"a new history", {"--history", history, "1", "10", "U:week", "/dev/null"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {"--check"};
    for (std::string word : c.arguments) {
      if (word.rfind("$OUT", 0) == 0) word = out + word.substr(4);
      arguments.push_back(word);
    }
    Outcome checked = RunProcess(AsOrdinaryUser(At(arguments)));
    const std::string::size_type verdict = checked.output.rfind("verdict: ");
    ASSERT_NE(verdict, std::string::npos) << checked.output;
    EXPECT_EQ(checked.output.find("; room on the disk is known only when written\n", verdict) !=
                  std::string::npos,
              c.known_when_written)
        << checked.output;
  }
  EXPECT_FALSE(std::filesystem::exists(history));

  // Once the history holds this week's baseline, a run at the same time
  // leaves it as it is: only the device is written.
  const std::vector<std::string> week = {"--history", history, "1", "10", "U:week", "/dev/null"};
  Outcome made = RunProcess(AsOrdinaryUser(At(week)));
  ASSERT_EQ(made.exit_code, 0) << made.console;
  ASSERT_TRUE(std::filesystem::exists(history));
  std::vector<std::string> again = {"--check"};
  again.insert(again.end(), week.begin(), week.end());
  Outcome checked = RunProcess(AsOrdinaryUser(At(again)));
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_NE(checked.output.find("history takes: week: no new baseline"), std::string::npos)
      << checked.output;
  EXPECT_NE(checked.output.find("\nverdict: a run would work\n"), std::string::npos)
      << checked.output;
}

// What the verdict leaves to writing: a bulletin larger than the process
// may write stops the run where --check said a run would work.
TEST_F(CheckPlanTest, AWriteTheDiskRefusesIsWhatTheVerdictLeavesOpen) {
  std::vector<board::BoardUser> users(200, board::BoardUser{"Name", "Place", 1, 1, 1e6, 1e6});
  WriteBoard(users);
  Invocation check = Run({"--check", "1", "-1", "U", Bulletin()});
  check.file_size_limit = 8000;
  Outcome checked = RunProcess(check);
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  EXPECT_NE(checked.output.find(
                "\nverdict: a run would work; room on the disk is known only when written\n"),
            std::string::npos)
      << checked.output;
  Invocation run = Run({"1", "-1", "U", Bulletin()});
  run.file_size_limit = 8000;
  Outcome ran = RunProcess(run);
  EXPECT_EQ(ran.exit_code, 101);
  EXPECT_FALSE(std::filesystem::exists(Bulletin()));
}

}  // namespace
