// What only writing shows of the history and its lock, as user 65534
// meets it: another user's history in a sticky directory (its rename is
// refused), a lock it may not open, a lock that is another user's link, a
// directory or a socket, and on a DOS-named board a lock whose case differs
// from its name. --check ends with the run's exit code and gives the run's
// stop as its verdict; the run's stop line names the file at fault; nothing
// is changed by either.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "board_fixture.h"

namespace {

constexpr uid_t kStranger = 1234;
// A Monday, and nine days before it: a history made then lacks the week's
// baseline of the run, which replaces it.
constexpr std::int64_t kRunTime = 1796617800;
constexpr std::int64_t kNineDaysBefore = kRunTime - 9 * 86400;

class HistoryWriteTest : public BoardTest {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as other users";
    WriteBoard(SmallBoard());
  }

  Invocation At(std::int64_t time, std::vector<std::string> arguments) const {
    Invocation invocation = Run(std::move(arguments));
    invocation.environment["SOURCE_DATE_EPOCH"] = std::to_string(time);
    invocation.environment["TZ"] = "UTC";
    return invocation;
  }

  // A directory for one case that anyone may write; sticky as /tmp is.
  std::string Place(const std::string& name, bool sticky) const {
    const std::string place = dir / name;
    EXPECT_EQ(::mkdir(place.c_str(), 0777), 0) << place;
    EXPECT_EQ(::chmod(place.c_str(), sticky ? 01777 : 0777), 0);
    return place;
  }
};

// A socket at `path`, left behind by its server.
void MakeSocket(const std::string& path) {
  int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(listening);
}

TEST_F(HistoryWriteTest, CheckPredictsTheRunsStopAndTheRunNamesTheFileAtFault) {
  const std::string victim = dir / "victim";
  WriteFile(victim, "root's file\n");
  struct Case {
    const char* how;
    std::string place;    // the case's directory
    std::string history;  // --history's name
    std::vector<std::string> leading;
    int exit_code;
    std::string stop;  // the run's stop message
    std::string line;  // the start of a quiet run's stop line, after "moltnray: "
  };
  std::vector<Case> cases;
  {
    const std::string place = Place("sticky", true);
    const std::string history = place + "/H";
    Outcome made = RunProcess(
        At(kNineDaysBefore, {"-q", "--history", history, "1", "10", "U:week", place + "/W0.TXT"}));
    ASSERT_EQ(made.exit_code, 0) << made.console;
    // Another user's, which any user may write: only its rename is refused.
    for (const std::string& file : {history, history + ".lock"}) {
      ASSERT_EQ(::chown(file.c_str(), kStranger, kStranger), 0);
      ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    }
    cases.push_back({"another user's history in a sticky directory of root's",
                     place,
                     history,
                     {},
                     5,
                     "Runtime error 005 at 0008:0007.",
                     history + ": access denied; see: "});
  }
  {
    const std::string place = Place("unreadable", false);
    const std::string lock = place + "/H.lock";
    WriteFile(lock, "");
    ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
    cases.push_back({"root's lock that only root may read",
                     place,
                     place + "/H",
                     {},
                     5,
                     "Runtime error 005 at 0008:0001.",
                     lock + ": access denied; see: "});
  }
  {
    const std::string place = Place("planted", true);
    const std::string lock = place + "/H.lock";
    ASSERT_EQ(::symlink(victim.c_str(), lock.c_str()), 0);
    ASSERT_EQ(::lchown(lock.c_str(), kStranger, kStranger), 0);
    cases.push_back({"a lock that is another user's link",
                     place,
                     place + "/H",
                     {},
                     5,
                     "Runtime error 005 at 0008:0001.",
                     lock + ": access denied; see: "});
  }
  {
    const std::string place = Place("directory", false);
    const std::string lock = place + "/H.lock";
    ASSERT_EQ(::mkdir(lock.c_str(), 0755), 0);
    cases.push_back({"a lock that is a directory",
                     place,
                     place + "/H",
                     {},
                     5,
                     "Runtime error 005 at 0008:0001.",
                     lock + ": access denied, it is a directory, not a regular file; see: "});
  }
  {
    const std::string place = Place("socket", false);
    const std::string lock = place + "/H.lock";
    MakeSocket(lock);
    cases.push_back({"a lock that is a socket",
                     place,
                     place + "/H",
                     {},
                     5,
                     "Runtime error 005 at 0008:0001.",
                     lock + ": access denied, it is a socket, not a regular file; see: "});
  }
  {
    // A lock that cannot be made: the history's name stands for both.
    const std::string place = dir / "closed";
    ASSERT_EQ(::mkdir(place.c_str(), 0755), 0);
    cases.push_back({"a history and its lock in a directory this user may not write",
                     place,
                     place + "/H",
                     {},
                     5,
                     "Runtime error 005 at 0008:0001.",
                     place + "/H: access denied; see: "});
  }
  {
    // Drive C: of a DOS board: the lock's name is matched ignoring case, as
    // the history's is, and the line names the file found.
    const std::string place = Place("dos", false);
    const std::string lock = place + "/h.hst.LOCK";
    ASSERT_EQ(::mkdir(lock.c_str(), 0755), 0);
    cases.push_back({"a DOS board's lock, a directory in another case",
                     place,
                     "C:\\H.HST",
                     {"--drive", "C=" + place},
                     5,
                     "Runtime error 005 at 0008:0001.",
                     "C:\\H.HST.lock (" + lock +
                         "): access denied, it is a directory, not a regular file; see: "});
  }
  {
    const std::string place = Place("dosread", false);
    const std::string lock = place + "/h.hst.LOCK";
    WriteFile(lock, "");
    ASSERT_EQ(::chmod(lock.c_str(), 0600), 0);
    cases.push_back({"a DOS board's lock in another case that only root may read",
                     place,
                     "C:\\H.HST",
                     {"--drive", "C=" + place},
                     5,
                     "Runtime error 005 at 0008:0001.",
                     "C:\\H.HST.lock (" + lock + "): access denied; see: "});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::vector<std::string> before = ListDirectory(c.place);
    const std::string history_before =
        FileExists(c.place + "/H") ? ReadFile(c.place + "/H") : std::string();
    auto words = [&c](const char* option) {
      std::vector<std::string> arguments = c.leading;
      arguments.insert(arguments.end(),
                       {option, "--history", c.history, "1", "10", "U:week", c.place + "/W.TXT"});
      return arguments;
    };
    Outcome checked = RunProcess(AsNobody(At(kRunTime, words("--check"))));
    EXPECT_EQ(ListDirectory(c.place), before) << "--check changed nothing";
    Outcome ran = RunProcess(AsNobody(At(kRunTime, words("-q"))));
    EXPECT_EQ(ran.exit_code, c.exit_code) << ran.console;
    EXPECT_EQ(checked.exit_code, ran.exit_code) << checked.output;
    EXPECT_EQ(ran.output, c.stop + "\n");
    EXPECT_NE(checked.output.find("verdict: a run would stop: " + c.stop + " (exit code " +
                                  std::to_string(c.exit_code) + ")\n"),
              std::string::npos)
        << checked.output;
    EXPECT_EQ(ran.console.rfind("moltnray: " + c.line, 0), 0u) << ran.console;
    // Nothing made, the history as it was.
    EXPECT_EQ(ListDirectory(c.place), before);
    if (!history_before.empty()) {
      EXPECT_EQ(ReadFile(c.place + "/H"), history_before);
    }
  }
  EXPECT_EQ(ReadFile(victim), "root's file\n");
}

// --check says why, in the words the bulletin's stop has.
TEST_F(HistoryWriteTest, CheckTellsWhyTheHistoryCannotBeReplaced) {
  const std::string place = Place("sticky", true);
  const std::string history = place + "/H";
  ASSERT_EQ(RunProcess(At(kNineDaysBefore,
                          {"-q", "--history", history, "1", "10", "U:week", place + "/W0.TXT"}))
                .exit_code,
            0);
  ASSERT_EQ(::chown(history.c_str(), kStranger, kStranger), 0);
  ASSERT_EQ(::chmod(history.c_str(), 0666), 0);
  Outcome checked = RunProcess(AsNobody(
      At(kRunTime, {"--check", "--history", history, "1", "10", "U:week", place + "/W.TXT"})));
  EXPECT_NE(checked.output.find("history write: refused when it is put in place: " + place +
                                " is a sticky directory and the history belongs to user 1234, "
                                "so only that user, the directory's owner or root may replace "
                                "it (error 5)\n"),
            std::string::npos)
      << checked.output;
  // Where the run keeps the history as it is, it has no write to refuse.
  Outcome same_week = RunProcess(AsNobody(At(
      kNineDaysBefore, {"--check", "--history", history, "1", "10", "U:week", place + "/W.TXT"})));
  EXPECT_EQ(same_week.exit_code, 0) << same_week.output;
  EXPECT_EQ(same_week.output.find("history write:"), std::string::npos) << same_week.output;
}

}  // namespace
