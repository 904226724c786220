// The program's own files as a new sysop meets them, one case a row: for
// each, --check ends with the run's exit code, names what the run names,
// and changes nothing (but on a disk that fills as the run writes, which
// only the write shows). The runs are user 65534's where this is root, to
// whom the board's files are another user's.
//
// Cases of the same kind tested elsewhere: a log naming the history's lock
// and `--log N.TXT 1 10 U N.TXT` for a new N.TXT in run_log_test.cc
// (ALogThatIsAnotherFileOfTheRunGetsNoByteWhateverStopsTheRun); a history
// in a missing directory or that is a directory, as root, in
// check_agreement_test.cc (AHistoryNoRunCanUseIsNamedByItsFault); a lock
// that is a FIFO, a directory or a socket in history_lock_test.cc
// (ALockThatIsNoRegularFileStopsTheRun); another user's link at the lock's
// name, as root, in own_file_links_test.cc; /dev/full as the bulletin in
// check_agreement_test.cc (WhatOnlyWritingShowsIsPredictedInTheRunsOrder).
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "board_fixture.h"

namespace {

constexpr const char* kBefore = "1798416000";  // Mon 28 Dec 2026 00:00 UTC
constexpr const char* kNow = "1799056800";     // Mon 04 Jan 2027 10:00 UTC

class OwnFileCaseTest : public BoardTest {
 protected:
  // A run at `time` in UTC from the board's directory.
  Invocation At(const char* time, std::vector<std::string> arguments) const {
    Invocation invocation = Run(std::move(arguments));
    invocation.environment["SOURCE_DATE_EPOCH"] = time;
    invocation.environment["TZ"] = "UTC";
    invocation.working_directory = dir.path;
    return invocation;
  }
  // A history of a week's and a month's baseline at `history`, made a week
  // before the runs, that any user may write.
  void MakeHistory(const std::string& history) const {
    Outcome made = RunProcess(At(kBefore, {"-q", "--history", history, "1", "5", "U:week",
                                           dir / "W0.TXT", "5", "D:month", dir / "M0.TXT"}));
    ASSERT_EQ(made.exit_code, 0) << made.console;
    ::chmod(history.c_str(), 0666);
    ::unlink((history + ".lock").c_str());
  }
};

TEST_F(OwnFileCaseTest, CheckEndsAsTheRunOfEachCase) {
  const bool root = ::geteuid() == 0;
  // The history's header (32 bytes) and its list of two baselines (40
  // bytes each) come before the baselines' records.
  constexpr std::size_t kFirstRecords = 32 + 2 * 40;
  const struct {
    const char* how;
    const char* setup;  // what is made first, by name below
    std::vector<std::string> words;
    int exit_code;              // the run's, as it has always been
    bool needs_root;            // a file of another user
    const char* check_words;    // in --check's report, where not empty
    const char* console_words;  // in a quiet run's console, where not empty
    const char* absent_words;   // nowhere in --check's report, where not empty
    // A disk that fills as the run writes (a file-size limit, in bytes):
    // only the write shows it, so --check cannot end as the run does.
    long full_after = -1;
  } cases[] = {
      {"another user's history in a sticky directory",
       "sticky history",
       {"--history", "pub/H.HST", "1", "10", "U:week", "W.TXT"},
       5,
       true,
       "history write: refused",
       "",
       ""},
      {"a history in a directory this user may not write",
       "closed directory",
       {"--history", "closed/H.HST", "1", "10", "U:week", "W.TXT"},
       5,
       true,
       "",
       "",
       "is new: the run makes it"},
      {"a history in a missing directory",
       "",
       {"--history", "nodir/H.HST", "1", "10", "U:week", "W.TXT"},
       3,
       false,
       "",
       "",
       "is new: the run makes it"},
      {"a history that is a directory",
       "history directory",
       {"--history", "H.HST", "1", "10", "U:week", "W.TXT"},
       5,
       false,
       "",
       "",
       "is new: the run makes it"},
      {"a log in a directory this user may not write",
       "closed directory",
       {"--log", "closed/run.log", "1", "10", "U", "B.TXT"},
       0,
       true,
       "",
       "cannot be opened: access denied",
       "a run makes it and adds its line"},
      {"root's log, mode 0600",
       "root's log",
       {"--log", "root.log", "1", "10", "U", "B.TXT"},
       0,
       true,
       "may not write",
       "cannot be opened: access denied",
       "a run adds its line"},
      {"the log on a device that is always full",
       "",
       {"--log", "/dev/full", "1", "10", "U", "B.TXT"},
       0,
       false,
       "verdict:",
       "cannot be written: disk full",
       "a run adds its line"},
      {"a disk that fills as the bulletin is written",
       "",
       {"1", "10", "U", "B.TXT"},
       101,
       false,
       "",
       "",
       "",
       200},
      {"a damaged baseline that the run reads",
       "damaged first baseline",
       {"--history", "H.HST", "1", "10", "U:week", "W.TXT", "5", "D:month", "M.TXT"},
       65,
       false,
       "",
       "",
       ""},
      {"a damaged first baseline that a run of one list may only carry",
       "damaged first baseline",
       {"--history", "H.HST", "1", "10", "U:week", "W.TXT"},
       65,
       false,
       "",
       "",
       ""},
      {"a damaged last baseline that a run of one list may only carry",
       "damaged last baseline",
       {"--history", "H.HST", "1", "10", "U:week", "W.TXT"},
       65,
       false,
       "",
       "",
       ""},
      {"root's lock, mode 0600",
       "unreadable lock",
       {"--history", "H.HST", "1", "10", "U:week", "W.TXT"},
       5,
       true,
       "history lock: ",
       "H.HST.lock",
       ""},
      {"another user's link at the lock's name",
       "strangers lock link",
       {"--history", "H.HST", "1", "10", "U:week", "W.TXT"},
       5,
       true,
       "",
       "H.HST.lock",
       ""},
      {"several faults at once: a wrong template, a damaged history, a log that is users.dat "
       "and no users.dat",
       "several faults",
       {"--log", "users.dat", "--template", "bad.tpl", "--history", "H.HST", "1", "10", "U:week",
        "W.TXT"},
       64,
       false,
       "",
       "",
       ""},
      {"several faults at once: root's lock, mode 0600, and a bulletin in a missing directory",
       "unreadable lock",
       {"--history", "H.HST", "1", "10", "U:week", "W.TXT", "5", "D", "nodir/B.TXT"},
       5,
       true,
       "",
       "",
       ""},
      {"several faults at once: root's lock, mode 0600, and a read pass that overflows",
       "unreadable lock and overflow",
       {"--history", "H.HST", "1", "10", "U:week", "W.TXT"},
       5,
       true,
       "",
       "",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.needs_root && !root) continue;
    std::filesystem::remove_all(dir.path);
    std::filesystem::create_directory(dir.path);
    ::chmod(dir.path.c_str(), 0777);
    WriteBoard(SmallBoard());
    const std::string setup = c.setup;
    if (setup == "sticky history") {
      ASSERT_EQ(::mkdir((dir / "pub").c_str(), 0777), 0);
      ASSERT_EQ(::chmod((dir / "pub").c_str(), 01777), 0);
      MakeHistory(dir / "pub/H.HST");
      ASSERT_EQ(::chmod((dir / "pub/H.HST").c_str(), 0644), 0);
      ASSERT_EQ(::chown((dir / "pub/H.HST").c_str(), 1234, 1234), 0);
    } else if (setup == "closed directory") {
      ASSERT_EQ(::mkdir((dir / "closed").c_str(), 0755), 0);
    } else if (setup == "history directory") {
      ASSERT_EQ(::mkdir((dir / "H.HST").c_str(), 0755), 0);
    } else if (setup == "root's log") {
      WriteFile(dir / "root.log", "root's own log\n");
      ASSERT_EQ(::chmod((dir / "root.log").c_str(), 0600), 0);
    } else if (setup == "damaged first baseline" || setup == "damaged last baseline") {
      MakeHistory(dir / "H.HST");
      std::string bytes = ReadFile(dir / "H.HST");
      ASSERT_GT(bytes.size(), kFirstRecords + 8);
      const std::size_t at =
          setup == "damaged first baseline" ? kFirstRecords + 4 : bytes.size() - 4;
      bytes[at] = static_cast<char>(bytes[at] ^ 0x10);
      WriteFile(dir / "H.HST", bytes);
    } else if (setup == "unreadable lock" || setup == "unreadable lock and overflow") {
      MakeHistory(dir / "H.HST");
      WriteFile(dir / "H.HST.lock", "");
      ASSERT_EQ(::chmod((dir / "H.HST.lock").c_str(), 0600), 0);
      if (setup == "unreadable lock and overflow") {
        WriteBoard({{"Big", "", 1, 1, 1.7e308, 0}, {"Bigger", "", 1, 1, 1.7e308, 0}});
      }
    } else if (setup == "strangers lock link") {
      MakeHistory(dir / "H.HST");
      ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "H.HST.lock").c_str()), 0);
      ASSERT_EQ(::lchown((dir / "H.HST.lock").c_str(), 1234, 1234), 0);
    } else if (setup == "several faults") {
      MakeHistory(dir / "H.HST");
      std::string bytes = ReadFile(dir / "H.HST");
      bytes[kFirstRecords + 4] = static_cast<char>(bytes[kFirstRecords + 4] ^ 0x10);
      WriteFile(dir / "H.HST", bytes);
      WriteFile(dir / "bad.tpl", "%%header\nTop {nosuchfield}\n%%row\n{rank}\n");
      std::filesystem::remove(dir / "users.dat");
    }
    Invocation invocations[2];
    for (bool check : {true, false}) {
      std::vector<std::string> words = c.words;
      words.insert(words.begin(), check ? "--check" : "-q");
      invocations[check] = At(kNow, words);
      invocations[check].file_size_limit = c.full_after;
      if (root) invocations[check] = AsNobody(invocations[check]);
    }
    const std::map<std::string, std::string> before = Snapshot(dir.path);
    for (bool check : {true, false}) {
      const Outcome outcome = RunProcess(invocations[check]);
      const int exit_code = check && c.full_after >= 0 ? 0 : c.exit_code;
      EXPECT_EQ(outcome.exit_code, exit_code) << (check ? "--check" : "the run") << ":\n"
                                              << outcome.output << outcome.console;
      if (check) {
        EXPECT_TRUE(Snapshot(dir.path) == before) << "--check changed the board";
        EXPECT_NE(outcome.output.find("\nverdict: "), std::string::npos) << outcome.output;
        if (*c.check_words != '\0') {
          EXPECT_NE(outcome.output.find(c.check_words), std::string::npos) << outcome.output;
        }
        if (*c.absent_words != '\0') {
          EXPECT_EQ(outcome.output.find(c.absent_words), std::string::npos) << outcome.output;
        }
      } else if (*c.console_words != '\0') {
        EXPECT_NE(outcome.console.find(c.console_words), std::string::npos) << outcome.console;
      }
    }
  }
}

// A board whose configuration stores DOS names, on a drive given by
// --drive: the history is found whatever the case of its name, and its
// lock's name is looked up for case as the history's is, by --check and
// the run alike.
TEST_F(OwnFileCaseTest, ADosDrivesLockIsFoundAsTheHistoryIs) {
  const bool root = ::geteuid() == 0;
  const std::string disk = dir / "disk";
  Outcome made = RunProcess([&] {
    Invocation make;
    make.program = MAKE_SAMPLE_BOARD_PROGRAM;
    make.arguments = {"--dos-dir", "C:\\BBS\\DATA", disk};
    return make;
  }());
  ASSERT_EQ(made.exit_code, 0) << made.output << made.console;
  ::chmod(disk.c_str(), 0777);
  ::chmod((disk + "/BBS").c_str(), 0777);
  auto on_disk = [&](const char* time, std::vector<std::string> words) {
    words.insert(words.begin(), {"--drive", "C=" + disk});
    Invocation invocation = At(time, std::move(words));
    invocation.environment["SYSTEM"] = "C:\\BBS";
    return invocation;
  };
  const struct {
    const char* planted;  // beside H.HST on the drive
    const char* kind;
    bool as_nobody;
    int exit_code;
  } cases[] = {
      {"H.HST.LOCK", "directory", false, 5},
      {"h.hst.lock", "directory", false, 5},
      {"H.hst.Lock", "file", false, 0},
      {"H.HST.LOCK", "unreadable file", true, 5},
      {"h.hst.lock", "link to nowhere", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.planted) + ", a " + c.kind);
    if (c.as_nobody && !root) continue;
    for (const std::string& name : ListDirectory(disk + "/BBS")) {
      if (name != "DATA" && name != "config.1") std::filesystem::remove_all(disk + "/BBS/" + name);
    }
    Outcome first = RunProcess(on_disk(
        kBefore, {"-q", "--history", "C:\\BBS\\H.HST", "1", "5", "U:week", "C:\\BBS\\W0.TXT"}));
    ASSERT_EQ(first.exit_code, 0) << first.console;
    ::chmod((disk + "/BBS/H.HST").c_str(), 0666);
    std::filesystem::remove(disk + "/BBS/H.HST.lock");
    const std::string planted = disk + "/BBS/" + c.planted;
    const std::string kind = c.kind;
    if (kind == "directory") {
      ASSERT_EQ(::mkdir(planted.c_str(), 0755), 0);
    } else if (kind == "link to nowhere") {
      ASSERT_EQ(::symlink((disk + "/nowhere").c_str(), planted.c_str()), 0);
    } else {
      WriteFile(planted, "");
      ASSERT_EQ(::chmod(planted.c_str(), kind == "file" ? 0666 : 0600), 0);
    }
    Invocation invocations[2];
    for (bool check : {true, false}) {
      invocations[check] = on_disk(kNow, {check ? "--check" : "-q", "--history", "c:\\bbs\\h.hst",
                                          "1", "10", "U:week", "C:\\BBS\\W.TXT"});
      if (c.as_nobody) invocations[check] = AsNobody(invocations[check]);
    }
    const std::map<std::string, std::string> before = Snapshot(dir.path);
    for (bool check : {true, false}) {
      const Outcome outcome = RunProcess(invocations[check]);
      EXPECT_EQ(outcome.exit_code, c.exit_code) << (check ? "--check" : "the run") << ":\n"
                                                << outcome.output << outcome.console;
      if (check) {
        EXPECT_TRUE(Snapshot(dir.path) == before) << "--check changed the board";
      }
    }
  }
}

}  // namespace
