// A board whose directory is another user's, run once as root: the files
// that run makes are root's, which the board's user cannot replace. --check
// and the log's line say so beforehand; the board's user's runs that then
// stop say whose file stops them.
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

constexpr uid_t kBoardUser = 65534;

// The week lists' times: a run, and one a week later, which takes a new
// baseline and so replaces the history.
constexpr const char* kFirstRun = "1798173007";   // Fri 25 Dec 2026 04:30:07 UTC
constexpr const char* kWeekLater = "1798777807";  // Fri 01 Jan 2027 04:30:07 UTC

class BoardOwnerTest : public BoardTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as root on another user's board";
    WriteBoard(SmallBoard());
    ASSERT_EQ(::chown(dir.path.c_str(), kBoardUser, kBoardUser), 0);
    ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
  }

  std::string History() const { return dir / "top.hst"; }
  std::string Log() const { return dir / "top.log"; }
  std::string Week() const { return dir / "WEEK.TXT"; }

  Invocation At(const char* time, std::vector<std::string> arguments) const {
    Invocation run = Run(std::move(arguments));
    run.environment["SOURCE_DATE_EPOCH"] = time;
    run.environment["TZ"] = "UTC";
    return run;
  }

  // The run of the cron line: the history, the log, a week list and an
  // all-time one.
  std::vector<std::string> CronLine(std::vector<std::string> options) const {
    std::vector<std::string> words = std::move(options);
    for (const std::string& word :
         {std::string("--log"), Log(), std::string("--history"), History(), std::string("1"),
          std::string("10"), std::string("U:week"), Week(), std::string("10"), std::string("U"),
          Bulletin()}) {
      words.push_back(word);
    }
    return words;
  }

  static uid_t OwnerOf(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_uid;
  }
};

TEST_F(BoardOwnerTest, ARootRunTellsOfTheFilesItMakesInTheBoardsDirectory) {
  // Replaced, it keeps its owner: not named.
  WriteFile(Bulletin(), "earlier");
  ASSERT_EQ(::chown(Bulletin().c_str(), kBoardUser, kBoardUser), 0);
  // A directory of root's: what is made there is no other user's trouble.
  ASSERT_EQ(::mkdir((dir / "own").c_str(), 0755), 0);
  const std::string own = dir / "own/OWN.TXT";
  const std::string warning =
      "a run as root makes $BOARD/top.hst, $BOARD/top.log and $BOARD/WEEK.TXT root's: the "
      "board's user, " +
      NobodyShown() +
      ", who owns their directory, will not be able to replace them; run as that user";

  std::vector<std::string> check = CronLine({"--check"});
  check.insert(check.end(), {"5", "C", own});
  Outcome checked = RunProcess(At(kFirstRun, check));
  EXPECT_EQ(checked.exit_code, 0) << checked.output;
  const std::string report = WithBoardShown(checked.output, dir.path);
  EXPECT_NE(report.find("\nwarning: " + warning + "\n"), std::string::npos) << report;
  EXPECT_NE(report.find("verdict: a run would work, with 1 warning above; room on the disk is "
                        "known only when written\n"),
            std::string::npos)
      << report;
  EXPECT_EQ(ListDirectory(dir.path),
            (std::vector<std::string>{"BULL.TXT", "config.1", "own", "users.dat"}));

  // Told with --quiet, and carried into the log's line with the history
  // it made.
  std::vector<std::string> run = CronLine({"--quiet"});
  run.insert(run.end(), {"5", "C", own});
  Outcome ran = RunProcess(At(kFirstRun, run));
  EXPECT_EQ(ran.exit_code, 0) << ran.console;
  EXPECT_EQ(WithBoardShown(ran.console, dir.path), "moltnray: warning: " + warning + "\n");
  EXPECT_EQ(WithBoardShown(ReadFile(Log()), dir.path),
            "2026-12-25 04:30:07 node 1: wrote $BOARD/WEEK.TXT (0 rows), $BOARD/BULL.TXT (6 rows), "
            "$BOARD/own/OWN.TXT (5 rows); made the history $BOARD/top.hst; warning: " +
                warning + "; exit 0\n");
  // As it said.
  EXPECT_EQ(OwnerOf(History()), 0u);
  EXPECT_EQ(OwnerOf(Log()), 0u);
  EXPECT_EQ(OwnerOf(Week()), 0u);
  EXPECT_EQ(OwnerOf(Bulletin()), kBoardUser);

  // The four operands alone: the console of old, line for line; --check
  // tells it.
  const std::string plain = dir / "PLAIN.TXT";
  Outcome four = RunProcess(Run({"1", "10", "U", plain}));
  EXPECT_EQ(four.exit_code, 0);
  EXPECT_EQ(four.console, CreatedText(plain));
  EXPECT_EQ(four.output, "");
  ASSERT_EQ(::unlink(plain.c_str()), 0);
  Outcome plain_check = RunProcess(Run({"--check", "1", "10", "U", plain}));
  EXPECT_NE(WithBoardShown(plain_check.output, dir.path)
                .find("\nwarning: a run as root makes $BOARD/PLAIN.TXT root's: the board's user, " +
                      NobodyShown() +
                      ", who owns its directory, will not be able to replace it; run as that "
                      "user\n"),
            std::string::npos)
      << plain_check.output;

  // Once they are there, a run as root makes none of them again.
  Outcome again = RunProcess(At(kFirstRun, CronLine({"--quiet"})));
  EXPECT_EQ(again.exit_code, 0);
  EXPECT_EQ(again.console, "");
}

TEST_F(BoardOwnerTest, TheBoardsUserIsToldWhoseFileStopsItsRun) {
  ASSERT_EQ(RunProcess(At(kFirstRun, CronLine({"--quiet"}))).exit_code, 0);
  ASSERT_EQ(::chmod(History().c_str(), 0644), 0);
  ASSERT_EQ(::chmod(Week().c_str(), 0644), 0);
  ASSERT_EQ(::chown(Log().c_str(), kBoardUser, kBoardUser), 0);
  const std::string owned = "owned by root (uid 0), mode 0644, which this user, " + NobodyShown() +
                            ", may not write; give it to the board's user and run as that user";

  // The bulletins first, decided before the history is replaced; then the
  // history, once the sysop has given the bulletins back.
  const struct {
    std::string stopped;  // the file, as $BOARD/NAME
    const char* message;
    const char* check_line;
  } stops[] = {
      {"$BOARD/WEEK.TXT", "Runtime error 005 at 0004:0001.\n", "bulletin write: refused: "},
      {"$BOARD/top.hst", "Runtime error 005 at 0008:0001.\n",
       "history write: refused: access denied, "},
  };
  for (const auto& stop : stops) {
    SCOPED_TRACE(stop.stopped);
    if (stop.stopped == "$BOARD/top.hst") {
      ASSERT_EQ(::chown(Week().c_str(), kBoardUser, kBoardUser), 0);
      ASSERT_EQ(::chown(Bulletin().c_str(), kBoardUser, kBoardUser), 0);
    }
    const std::string before = ReadFile(History());
    Outcome ran = RunProcess(AsNobody(At(kWeekLater, CronLine({"--quiet"}))));
    EXPECT_EQ(ran.exit_code, 5);
    EXPECT_EQ(ran.output, stop.message);
    const std::string reason = stop.stopped + ": access denied, " + owned;
    EXPECT_EQ(WithBoardShown(ran.console, dir.path).rfind("moltnray: " + reason + "; see: ", 0), 0u)
        << ran.console;
    EXPECT_NE(WithBoardShown(ReadFile(Log()), dir.path).find(" node 1: " + reason + "; exit 5\n"),
              std::string::npos)
        << ReadFile(Log());
    EXPECT_EQ(ReadFile(History()), before);

    Outcome checked = RunProcess(AsNobody(At(kWeekLater, CronLine({"--check"}))));
    EXPECT_EQ(checked.exit_code, 5);
    const std::string report = WithBoardShown(checked.output, dir.path);
    EXPECT_NE(report.find(stop.check_line + owned + "\n"), std::string::npos) << report;
  }
}

}  // namespace
