// Links that another user put in the way of the program's own files: the
// log, the history and the history's lock follow the bulletins' rule (a
// link is followed only when its owner is the user running the program,
// root, or the owner of what it leads to), in every part of their names.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "board_fixture.h"

namespace {

constexpr uid_t kNobody = 65534;
constexpr uid_t kStranger = 12345;
constexpr const char* kMon07Dec0430 = "1796617800";

class OwnFileLinkTest : public BoardTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as other users";
    WriteBoard(SmallBoard());
    // A sticky directory anyone may write, as /tmp is, and root's own
    // files elsewhere: a log and a history of root's.
    ASSERT_EQ(::mkdir(pub.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(pub.c_str(), 01777), 0);
    ASSERT_EQ(::mkdir(secret.c_str(), 0755), 0);
    WriteFile(secret + "/root.log", kRootsLog);
    Outcome made =
        RunProcess(At({"--history", secret + "/root.hst", "1", "5", "U:week", secret + "/W.TXT"}));
    ASSERT_EQ(made.exit_code, 0) << made.console << made.output;
    roots_history = ReadFile(secret + "/root.hst");
  }

  // A run at one moment of one week: a second run takes no new baseline.
  Invocation At(std::vector<std::string> arguments) const {
    Invocation invocation = Run(std::move(arguments));
    invocation.environment["SOURCE_DATE_EPOCH"] = kMon07Dec0430;
    invocation.environment["TZ"] = "UTC";
    return invocation;
  }

  // A symbolic link at `path` to `target`, as user `owner` made it.
  static void Plant(const std::string& path, const std::string& target, uid_t owner) {
    std::filesystem::remove(path);
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
  }

  // Root's files are as they were and nothing was made among them.
  void ExpectRootsFilesUntouched(const std::vector<std::string>& in_secret) {
    EXPECT_EQ(ReadFile(secret + "/root.log"), kRootsLog);
    EXPECT_EQ(ReadFile(secret + "/root.hst"), roots_history);
    EXPECT_EQ(ListDirectory(secret), in_secret);
  }

  static constexpr const char* kRootsLog = "root's own log\n";
  std::string pub = dir / "pub";
  std::string secret = dir / "secret";
  std::string roots_history;
};

// The log is not the run's stop: refused, it is said on standard error
// and the bulletin is written all the same (exit 0).
TEST_F(OwnFileLinkTest, ARootRunWritesNoLogThroughAnotherUsersLink) {
  const struct {
    const char* how;
    std::string link;
    std::string target;
    std::string log;
  } cases[] = {
      {"to root's log", pub + "/run.log", secret + "/root.log", pub + "/run.log"},
      {"to a log it would make", pub + "/run.log", secret + "/new.log", pub + "/run.log"},
      {"to a log it would make in its owner's directory", pub + "/run.log", pub + "/chosen.log",
       pub + "/run.log"},
      {"to root's directory, on the way", pub + "/sub", secret, pub + "/sub/run.log"},
      {"to root's directory, as the log", pub + "/run.log", secret, pub + "/run.log"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Plant(c.link, c.target, kNobody);
    const std::vector<std::string> in_secret = ListDirectory(secret);
    const std::vector<std::string> in_pub = ListDirectory(pub);
    std::filesystem::remove(Bulletin());
    Outcome outcome = RunProcess(Run({"-q", "--log", c.log, "1", "10", "U", Bulletin()}));
    EXPECT_EQ(outcome.exit_code, 0) << outcome.console;
    EXPECT_EQ(outcome.console,
              "moltnray: log " + c.log +
                  ": cannot be opened: access denied; the run goes on without it\n");
    EXPECT_EQ(ReadFile(Bulletin()), Golden("small_uploads.txt"));
    // --check says so.
    Outcome checked = RunProcess(Run({"--check", "--log", c.log, "1", "10", "U", Bulletin()}));
    EXPECT_EQ(checked.exit_code, 0) << checked.output;
    EXPECT_NE(checked.output.find("log: " + c.log + ": refused: a symbolic link owned by another"),
              std::string::npos)
        << checked.output;
    ExpectRootsFilesUntouched(in_secret);
    EXPECT_EQ(ListDirectory(pub), in_pub);
    std::filesystem::remove(c.link);
  }
}

// The history: nothing read through the link, no lock made beside it or
// through it, no bulletin written: 5 at 0008:0001.
TEST_F(OwnFileLinkTest, ARootRunUsesNoHistoryThroughAnotherUsersLink) {
  const struct {
    const char* how;
    std::string link;
    std::string target;
    std::string history;
  } cases[] = {
      {"to root's history", pub + "/H.HST", secret + "/root.hst", pub + "/H.HST"},
      {"to a history it would make", pub + "/H.HST", secret + "/new.hst", pub + "/H.HST"},
      {"to root's directory, on the way", pub + "/sub", secret, pub + "/sub/root.hst"},
      {"to root's directory, on the way to a new history", pub + "/sub", secret,
       pub + "/sub/new.hst"},
      {"by way of a relative link", pub + "/H.HST", "../secret/root.hst", pub + "/H.HST"},
      {"found by the case lookup", pub + "/H.HST", secret + "/root.hst", pub + "/h.hst"},
      // Its last part was refused already; the stop stays the same.
      {"at the lock's name", pub + "/H.HST.lock", secret + "/root.log", pub + "/H.HST"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Plant(c.link, c.target, kNobody);
    const std::vector<std::string> in_secret = ListDirectory(secret);
    const std::vector<std::string> in_pub = ListDirectory(pub);
    WriteFile(dir / "W.TXT", "earlier\r\n");
    Outcome outcome =
        RunProcess(At({"-q", "--history", c.history, "1", "5", "U:week", dir / "W.TXT"}));
    EXPECT_EQ(outcome.exit_code, 5) << outcome.console;
    EXPECT_EQ(outcome.output, "Runtime error 005 at 0008:0001.\n");
    EXPECT_EQ(ReadFile(dir / "W.TXT"), "earlier\r\n");
    Outcome checked =
        RunProcess(At({"--check", "--history", c.history, "1", "5", "U:week", dir / "W.TXT"}));
    EXPECT_EQ(checked.exit_code, 5) << checked.output;
    EXPECT_NE(checked.output.find("a symbolic link owned by another user is in the name"),
              std::string::npos)
        << checked.output;
    ExpectRootsFilesUntouched(in_secret);
    EXPECT_EQ(ListDirectory(pub), in_pub);
    std::filesystem::remove(c.link);
  }
}

// A link of a trusted owner is followed, and the lock is beside the file
// it leads to: every name of one history takes one lock.
TEST_F(OwnFileLinkTest, TrustedLinksAreFollowedAndTheLockIsBesideTheHistory) {
  Plant(pub + "/H.HST", secret + "/root.hst", 0);
  Plant(pub + "/run.log", secret + "/root.log", 0);
  Outcome outcome = RunProcess(At({"-q", "--log", pub + "/run.log", "--history", pub + "/H.HST",
                                   "1", "5", "U:week", dir / "W.TXT"}));
  EXPECT_EQ(outcome.exit_code, 0) << outcome.console << outcome.output;
  EXPECT_TRUE(FileExists(secret + "/root.hst.lock"));
  EXPECT_FALSE(FileExists(pub + "/H.HST.lock"));
  EXPECT_EQ(ReadFile(secret + "/root.hst"), roots_history);
  const std::string log = ReadFile(secret + "/root.log");
  EXPECT_EQ(log.rfind(kRootsLog, 0), 0u);
  EXPECT_NE(log.find("wrote " + dir / "W.TXT"), std::string::npos) << log;
  // The other user's link to its own file: followed too.
  const std::string own = pub + "/own.log";
  WriteFile(own, "");
  ASSERT_EQ(::chown(own.c_str(), kNobody, kNobody), 0);
  Plant(pub + "/run.log", own, kNobody);
  outcome = RunProcess(Run({"-q", "--log", pub + "/run.log", "1", "10", "U", Bulletin()}));
  EXPECT_EQ(outcome.exit_code, 0) << outcome.console;
  EXPECT_NE(ReadFile(own).find("wrote " + Bulletin()), std::string::npos);
}

// An ordinary user in a directory it shares with others: a stranger's link
// there, to this user's own files, is refused too.
TEST_F(OwnFileLinkTest, AnOrdinaryUserFollowsNoStrangersLink) {
  const std::string mine = dir / "mine";
  ASSERT_EQ(::mkdir(mine.c_str(), 0755), 0);
  ASSERT_EQ(::chown(mine.c_str(), kNobody, kNobody), 0);
  const std::string bulletin = mine + "/W.TXT";
  // Nobody's own history and log.
  Outcome made = RunProcess(AsNobody(At(
      {"--history", mine + "/H.HST", "--log", mine + "/run.log", "1", "5", "U:week", bulletin})));
  ASSERT_EQ(made.exit_code, 0) << made.console << made.output;
  const std::string history = ReadFile(mine + "/H.HST");
  const std::string log = ReadFile(mine + "/run.log");
  const std::vector<std::string> in_mine = ListDirectory(mine);

  Plant(pub + "/run.log", mine + "/run.log", kStranger);
  Outcome logged =
      RunProcess(AsNobody(Run({"-q", "--log", pub + "/run.log", "1", "10", "U", bulletin})));
  EXPECT_EQ(logged.exit_code, 0) << logged.console;
  EXPECT_NE(logged.console.find("cannot be opened: access denied"), std::string::npos)
      << logged.console;

  Plant(pub + "/H.HST", mine + "/H.HST", kStranger);
  WriteFile(bulletin, "earlier\r\n");
  Outcome read =
      RunProcess(AsNobody(At({"-q", "--history", pub + "/H.HST", "1", "5", "U:week", bulletin})));
  EXPECT_EQ(read.exit_code, 5) << read.console;
  EXPECT_EQ(read.output, "Runtime error 005 at 0008:0001.\n");
  EXPECT_EQ(ReadFile(bulletin), "earlier\r\n");
  EXPECT_FALSE(FileExists(pub + "/H.HST.lock"));

  Plant(pub + "/sub", mine, kStranger);
  Outcome through = RunProcess(AsNobody(At({"-q", "--history", pub + "/sub/new.hst", "--log",
                                            pub + "/sub/new.log", "1", "5", "U:week", bulletin})));
  EXPECT_EQ(through.exit_code, 5) << through.console;
  EXPECT_EQ(ReadFile(bulletin), "earlier\r\n");

  EXPECT_EQ(ReadFile(mine + "/H.HST"), history);
  EXPECT_EQ(ReadFile(mine + "/run.log"), log);
  std::vector<std::string> now = ListDirectory(mine);
  now.erase(std::remove(now.begin(), now.end(), "W.TXT"), now.end());
  std::vector<std::string> before = in_mine;
  before.erase(std::remove(before.begin(), before.end(), "W.TXT"), before.end());
  EXPECT_EQ(now, before);
}

}  // namespace
