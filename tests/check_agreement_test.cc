// --check against the run it predicts, on random setups of the host's
// files, bulletins, templates and exclude files: for each, --check and the
// run must end with the same exit code, and --check changes nothing.
// The seed and the number of setups can be set for a longer search:
// MOLTNRAY_AGREEMENT_SEED and MOLTNRAY_AGREEMENT_SETUPS (for the program's
// own files: added to each fixed seed, and the setups of each seed).
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <regex>

#include "board_fixture.h"

namespace {

using CheckAgreementTest = BoardTest;

unsigned long EnvironmentNumber(const char* name, unsigned long otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : otherwise;
}

template <typename T>
const T& Pick(std::mt19937& random, const std::vector<T>& choices) {
  return choices[std::uniform_int_distribution<std::size_t>(0, choices.size() - 1)(random)];
}

bool OneIn(std::mt19937& random, int n) {
  return std::uniform_int_distribution<int>(1, n)(random) == 1;
}

// One random setup in `dir`: the board, the command line's options and
// lists. Returns the words after the program's name, less --check.
struct RandomSetup {
  std::vector<std::string> options;
  std::vector<std::string> operands;
  std::string description;
  bool as_nobody = false;       // run and --check as user 65534 (when root)
  bool config_written = false;  // config.1 names the board's directory
};

RandomSetup MakeSetup(std::mt19937& random, const TempDir& dir) {
  RandomSetup setup;
  auto note = [&setup](const std::string& what) { setup.description += what + "; "; };

  std::vector<board::BoardUser> users = SmallBoard();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::string user_kind = Pick<std::string>(
      random, {"board", "board", "board", "board", "board", "board", "board", "board", "empty",
               "cut", "missing", "nan", "overflow", "directory"});
  note("users.dat " + user_kind);
  if (user_kind == "nan") {
    users[1].upload_bytes = nan;
    users[3].download_bytes = nan;
  } else if (user_kind == "overflow") {
    users[0].upload_bytes = 1.7e308;
    users[2].upload_bytes = 1.7e308;
  }
  if (user_kind == "empty") users.clear();
  std::vector<unsigned char> bytes = board::EncodeUsers(users);
  if (user_kind == "cut") bytes.resize(2500);
  if (user_kind == "directory") {
    std::filesystem::create_directory(dir / "users.dat");
  } else if (user_kind != "missing") {
    board::WriteFileBytes(dir / "users.dat", bytes);
  }

  const std::string config_kind = Pick<std::string>(
      random,
      {"ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "ok", "short", "missing", "elsewhere"});
  note("config.1 " + config_kind);
  if (config_kind == "ok") {
    board::WriteFileBytes(dir / "config.1", board::EncodeConfig(dir.path));
    setup.config_written = true;
  } else if (config_kind == "short") {
    board::WriteFileBytes(dir / "config.1", board::EncodeConfig(dir.path, 9999));
  } else if (config_kind == "elsewhere") {
    board::WriteFileBytes(dir / "config.1", board::EncodeConfig(dir / "nowhere"));
  }

  if (OneIn(random, 3)) {
    const std::string kind = Pick<std::string>(
        random, {"plain", "plain", "plain", "missing", "no row", "wrong", "UTF-8 without a mark"});
    note("template " + kind);
    std::string name = dir / "board.tpl";
    if (kind == "plain") {
      WriteFile(name,
                "%%header\nTop {count}\n%%row\n{rank:3}. {name:20} {first:16}\n%%footer\n"
                "{total_uploaded}\n\x01\n");
    } else if (kind == "no row") {
      WriteFile(name, "%%header\nTop {count}\n%%footer\nEnd\n");
    } else if (kind == "UTF-8 without a mark") {
      // Read as code page 437 all the same: a warning.
      WriteFile(name, "%%header\n\xE2\x95\x96 TOP\n%%row\n{rank:3}. {name:20}\n");
    } else if (kind == "wrong") {
      WriteFile(name, "%%header\nTop {nosuchfield}\n%%row\n{rank}\n%%footer\nEnd\n");
    }
    setup.options.insert(setup.options.end(), {"--template", name});
  }
  if (OneIn(random, 3)) {
    const std::string kind =
        Pick<std::string>(random, {"names", "names", "names", "missing", "empty"});
    note("exclude file " + kind);
    std::string name = dir / "exclude.txt";
    if (kind == "names") WriteFile(name, "lurker\nSam\n");
    if (kind == "empty") WriteFile(name, "");
    setup.options.insert(setup.options.end(), {"--exclude-file", name});
  }
  if (OneIn(random, 4)) setup.options.insert(setup.options.end(), {"--exclude", "grace hopper"});
  if (OneIn(random, 3)) setup.options.push_back("--quiet");

  std::filesystem::create_directory(dir / "out");
  WriteFile(dir / "out/OLD.TXT", "the earlier bulletin\r\n");
  WriteFile(dir / "out/LOCKED.TXT", "read-only\r\n");
  ::chmod((dir / "out/LOCKED.TXT").c_str(), 0444);
  std::filesystem::create_directory(dir / "out/SUB");
  // Another user's run may write here, not in the board's own files.
  ::chmod((dir / "out").c_str(), 0777);
  if (::geteuid() == 0 && OneIn(random, 3)) {
    setup.as_nobody = true;
    note("as user 65534");
  }

  setup.operands.push_back("1");
  const int lists = std::uniform_int_distribution<int>(1, 3)(random);
  for (int i = 0; i < lists; ++i) {
    setup.operands.push_back(Pick<std::string>(random, {"5", "10", "0", "-1", "abc", "70000"}));
    setup.operands.push_back(Pick<std::string>(random, {"U", "D", "C", "M", "u", "x"}));
    const std::string bulletin =
        Pick<std::string>(random, {"new", "new", "old", "locked", "missing directory", "directory",
                                   "users.dat", "config.1", "again"});
    note("list " + std::to_string(i + 1) + " " + bulletin);
    std::string name;
    if (bulletin == "new") name = dir / ("out/NEW" + std::to_string(i) + ".TXT");
    if (bulletin == "old") name = dir / "out/OLD.TXT";
    if (bulletin == "locked") name = dir / "out/LOCKED.TXT";
    if (bulletin == "missing directory") name = dir / "nodir/B.TXT";
    if (bulletin == "directory") name = dir / "out/SUB";
    if (bulletin == "users.dat") name = dir / "USERS.DAT";
    if (bulletin == "config.1") name = dir / "config.1";
    if (bulletin == "again") name = i == 0 ? dir / "out/OLD.TXT" : setup.operands[3];
    setup.operands.push_back(name);
  }
  return setup;
}

TEST_F(CheckAgreementTest, CheckPredictsTheRunsExitCodeOnRandomSetups) {
  const unsigned long seed = EnvironmentNumber("MOLTNRAY_AGREEMENT_SEED", 20261226);
  const unsigned long setups = EnvironmentNumber("MOLTNRAY_AGREEMENT_SETUPS", 120);
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  for (unsigned long n = 0; n < setups; ++n) {
    TempDir board;
    RandomSetup setup = MakeSetup(random, board);
    SCOPED_TRACE("setup " + std::to_string(n) + " of seed " + std::to_string(seed) + ": " +
                 setup.description);
    Invocation check;
    if (setup.as_nobody) check = AsNobodyIn(check, board.path);
    check.environment["SYSTEM"] = board.path;
    check.arguments = setup.options;
    check.arguments.push_back("--check");
    check.arguments.insert(check.arguments.end(), setup.operands.begin(), setup.operands.end());
    std::map<std::string, std::string> before = Snapshot(board.path);
    Outcome predicted = RunProcess(check);
    EXPECT_TRUE(Snapshot(board.path) == before) << "--check changed the board";

    Invocation run = check;
    run.arguments = setup.options;
    run.arguments.insert(run.arguments.end(), setup.operands.begin(), setup.operands.end());
    Outcome ran = RunProcess(run);
    EXPECT_EQ(predicted.exit_code, ran.exit_code)
        << "--check said:\n"
        << predicted.output << predicted.console << "the run said:\n"
        << ran.output << ran.console;
    for (const char* host_file : {"config.1", "users.dat"}) {
      const std::string name = board / host_file;
      if (before.count(name) != 0 && FileExists(name) && !std::filesystem::is_directory(name)) {
        EXPECT_TRUE(ReadFile(name) == before[name]) << host_file << " changed";
      }
    }
    if (ran.exit_code != 0) {
      // A run that stops before its first bulletin leaves everything as it
      // was; one that stops later has replaced only whole bulletins.
      for (const auto& [name, bytes] : before) {
        if (!FileExists(name) || std::filesystem::is_directory(name)) continue;
        const std::string now = ReadFile(name);
        EXPECT_TRUE(now == bytes || now.find("\x01\r\n") == now.size() - 3)
            << name << " was left half-written";
      }
    }
  }
}

// What only writing shows: --check predicts the stop the run meets, in
// the order the run meets it (every target is decided before the first
// bulletin is written), for a socket, another user's file in a sticky
// directory, a descriptor that is users.dat's own, a console (a quiet
// run's warning too) or a bulletin on /dev/full and /dev/tty without a
// controlling terminal.
TEST_F(CheckAgreementTest, WhatOnlyWritingShowsIsPredictedInTheRunsOrder) {
  WriteBoard(SmallBoard());
  const std::string socket_name = dir / "sock";
  {
    // A socket in the file system, left behind by its server.
    Invocation make;
    make.program = "/usr/bin/python3";
    make.arguments = {"-c",
                      "import socket; socket.socket(socket.AF_UNIX).bind('" + socket_name + "')"};
    ASSERT_EQ(RunProcess(make).exit_code, 0);
  }
  const bool root = ::geteuid() == 0;
  const std::string sticky = dir / "sticky";
  std::filesystem::create_directory(sticky);
  ::chmod(sticky.c_str(), 01777);
  WriteFile(sticky + "/B.TXT", "another user's bulletin\r\n");
  if (root) {
    ASSERT_EQ(::chown((sticky + "/B.TXT").c_str(), 1234, 1234), 0);
  }
  // Any user may write it; only its owner may replace it.
  ::chmod((sticky + "/B.TXT").c_str(), 0666);
  // Saved as UTF-8 without a mark: a warning.
  const std::string utf8_template = dir / "utf8.tpl";
  WriteFile(utf8_template, "%%header\n\xE2\x95\x96 TOP\n%%row\n{name}\n");

  const struct {
    const char* how;
    std::string words;  // after the program's name, with the shell's redirections
    int exit_code;
    bool as_nobody;
    bool without_terminal;
  } cases[] = {
      {"a socket, then a missing directory",
       "1 5 U '" + socket_name + "' 5 D '" + dir.path + "/nodir/b.txt'", 3, false, false},
      {"a socket alone", "1 5 U '" + socket_name + "'", 162, false, false},
      {"users.dat's own descriptor", "1 5 U /dev/fd/3 3<&-", 5, false, false},
      {"a console that takes no byte", "1 5 U '" + Bulletin() + "' 2>/dev/full", 101, false, false},
      {"a quiet run's console", "-q 1 5 U '" + Bulletin() + "' 2>/dev/full", 0, false, false},
      {"a quiet stop's line", "-q 1 5 U '" + Bulletin() + "' 5 D '" + Bulletin() + "' 2>/dev/full",
       101, false, false},
      // A warning is told with --quiet too.
      {"a quiet run's warning",
       "-q --template '" + utf8_template + "' 1 5 U '" + Bulletin() + "' 2>/dev/full", 101, false,
       false},
      {"/dev/full as the bulletin", "1 5 U /dev/full", 101, false, false},
      {"a descriptor on /dev/full", "-q 1 5 U /dev/fd/4 4>/dev/full", 101, false, false},
      {"/dev/tty without a terminal", "1 5 U /dev/tty", 162, false, true},
      {"another user's file in a sticky directory, then a missing directory",
       "1 5 U '" + sticky + "/B.TXT' 5 D '" + dir.path + "/nodir/b.txt'", 3, true, false},
      {"another user's file in a sticky directory", "1 5 U '" + sticky + "/B.TXT'", 5, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    if (c.as_nobody && !root) continue;  // needs a file of another user
    for (bool check : {false, true}) {
      std::string words = c.words;
      if (check) words = "--check " + words;
      Invocation invocation = Run({});
      if (c.as_nobody) invocation = AsNobody(invocation);
      const std::string program =
          invocation.program.empty() ? MOLTNRAY_PROGRAM : invocation.program;
      invocation.program = c.without_terminal ? "/usr/bin/setsid" : "/bin/sh";
      invocation.arguments = {"-c", "exec \"$0\" " + words, program};
      if (c.without_terminal) invocation.arguments.insert(invocation.arguments.begin(), "/bin/sh");
      Outcome outcome = RunProcess(invocation);
      EXPECT_EQ(outcome.exit_code, c.exit_code) << (check ? "--check" : "the run") << ":\n"
                                                << outcome.output << outcome.console;
    }
  }
}

// A device or a stream that the run writes as it stands: --check cannot
// know whether it takes every byte, and says so.
TEST_F(CheckAgreementTest, AFaultOnlyAWriteShowsIsNamedAsSuch) {
  WriteBoard(SmallBoard());
  for (const char* bulletin : {"/dev/null", "/dev/stdout"}) {
    SCOPED_TRACE(bulletin);
    Outcome outcome = RunProcess(Run({"--check", "1", "5", "U", bulletin}));
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_NE(outcome.output.find("whether it takes every byte is known only when written"),
              std::string::npos)
        << outcome.output;
  }
}

// Without lists, --check still makes the read pass a run makes: a total
// that would overflow stops it as it stops a run.
TEST_F(CheckAgreementTest, WithoutListsTheReadPassStillStops) {
  WriteBoard({{"Big", "", 1, 1, 1.7e308, 0}, {"Bigger", "", 1, 1, 1.7e308, 0}});
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"--check", "1"},
        std::vector<std::string>{"--check", "1", Bulletin()}}) {
    Outcome outcome = RunProcess(Run(words));
    EXPECT_EQ(outcome.exit_code, 205) << outcome.output;
    EXPECT_NE(outcome.output.find("read pass: stops at record"), std::string::npos)
        << outcome.output;
  }
  EXPECT_EQ(RunProcess(Run({"1", "5", "U", Bulletin()})).exit_code, 205);
}

// A FIFO that a path leads to, as the template or an exclude file, is left
// unread by --check: it neither waits for a writer nor takes what the run
// would read. One the shell hands over open is read as the run reads it.
TEST_F(CheckAgreementTest, AFifoInputIsLeftUnread) {
  WriteBoard(SmallBoard());
  const std::string fifo = dir / "input.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const char* option : {"--template", "--exclude-file"}) {
    SCOPED_TRACE(option);
    // No writer at all, then one that has written a line and waits.
    for (bool writer : {false, true}) {
      int reader_fd = writer ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
      int writer_fd = writer ? ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK) : -1;
      if (writer) {
        ASSERT_GE(writer_fd, 0);
        ASSERT_EQ(::write(writer_fd, "Sam\n", 4), 4);
      }
      Outcome outcome = RunProcess(Run({option, fifo, "--check", "1", "5", "U", Bulletin()}));
      EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
      EXPECT_NE(outcome.output.find("verdict: a run would wait for " + fifo +
                                    "'s writer, with 1 warning above"),
                std::string::npos)
          << outcome.output;
      if (writer) {
        char bytes[8] = {};
        EXPECT_EQ(::read(reader_fd, bytes, sizeof bytes), 4) << "--check took the writer's line";
        ::close(writer_fd);
        ::close(reader_fd);
      }
    }
  }
  Invocation handed = Run({});
  handed.program = "/bin/bash";
  handed.arguments = {"-c", "exec \"$0\" --exclude-file <(echo Sam) --check 1 5 U x",
                      MOLTNRAY_PROGRAM};
  Outcome outcome = RunProcess(handed);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_NE(outcome.output.find("excluded: \"Sam\" matches 1 record"), std::string::npos)
      << outcome.output;
}

// --check goes by what the process may do, not by its user: an ordinary
// user with CAP_FOWNER may replace another user's file in a sticky
// directory, and root without it keeps another user's bulletin but for its
// setuid and setgid bits.
TEST_F(CheckAgreementTest, PredictionsGoByTheProcessesRights) {
  if (::geteuid() != 0 || !FileExists("/usr/bin/setpriv")) {
    GTEST_SKIP() << "needs root and setpriv to start runs with chosen rights";
  }
  WriteBoard(SmallBoard());
  const std::string program = dir / "moltnray";
  std::filesystem::copy_file(MOLTNRAY_PROGRAM, program);
  ::chmod(program.c_str(), 0755);
  const std::string sticky = dir / "sticky";
  std::filesystem::create_directory(sticky);
  ::chmod(sticky.c_str(), 01777);
  const struct {
    const char* how;
    std::vector<std::string> rights;  // setpriv's words
    std::uint32_t mode;               // of the other user's bulletin
    int exit_code;
    const char* fact;  // in --check's report
    std::uint32_t mode_after;
    std::uint32_t owner_after;  // an ordinary user cannot give the new file away
  } cases[] = {
      {"an ordinary user with CAP_FOWNER",
       {"--reuid=65534", "--regid=65534", "--clear-groups", "--inh-caps=+fowner",
        "--ambient-caps=+fowner"},
       0666,
       0,
       "replaced whole",
       0666,
       65534},
      {"an ordinary user",
       {"--reuid=65534", "--regid=65534", "--clear-groups"},
       0666,
       5,
       "is a sticky directory",
       0666,
       1234},
      {"root without CAP_FOWNER",
       {"--bounding-set=-fowner"},
       06755,
       0,
       "keeps its owner and mode but its setuid and setgid bits",
       0755,
       1234},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string bulletin = sticky + "/B.TXT";
    WriteFile(bulletin, "another user's bulletin\r\n");
    ASSERT_EQ(::chown(bulletin.c_str(), 1234, 1234), 0);
    ASSERT_EQ(::chmod(bulletin.c_str(), c.mode), 0);
    for (bool check : {true, false}) {
      Invocation invocation = Run({});
      invocation.program = "/usr/bin/setpriv";
      invocation.arguments = c.rights;
      invocation.arguments.push_back(program);
      if (check) invocation.arguments.push_back("--check");
      for (const char* word : {"1", "5", "U"}) invocation.arguments.push_back(word);
      invocation.arguments.push_back(bulletin);
      Outcome outcome = RunProcess(invocation);
      EXPECT_EQ(outcome.exit_code, c.exit_code) << (check ? "--check" : "the run") << ":\n"
                                                << outcome.output << outcome.console;
      if (check) {
        EXPECT_NE(outcome.output.find(c.fact), std::string::npos) << outcome.output;
      }
    }
    struct stat after;
    ASSERT_EQ(::stat(bulletin.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, c.mode_after);
    EXPECT_EQ(after.st_uid, c.owner_after);
  }
}

// What a program that ended by a signal or a sanitizer's report shows.
std::string CrashOf(const Outcome& outcome) {
  if (outcome.signal != 0) return "ended by signal " + std::to_string(outcome.signal);
  for (const char* report : {"runtime error:", "AddressSanitizer", "LeakSanitizer"}) {
    if (outcome.console.find(report) != std::string::npos) return outcome.console;
  }
  return {};
}

// A history that no run can use, with a log given, as the sysop pastes the
// command a quiet run's stop line gives: --check names the history's own
// fault, ends with the run's exit code and changes nothing.
TEST_F(CheckAgreementTest, AHistoryNoRunCanUseIsNamedByItsFault) {
  WriteBoard(SmallBoard());
  auto at = [this](std::vector<std::string> arguments) {
    Invocation invocation = Run(std::move(arguments));
    invocation.working_directory = dir.path;
    invocation.environment["SOURCE_DATE_EPOCH"] = "1798416000";  // Mon 28 Dec 2026 00:00
    invocation.environment["TZ"] = "UTC";
    return invocation;
  };
  ASSERT_EQ(RunProcess(at({"-q", "--history", "good.hst", "1", "5", "U:week", "G.TXT", "5",
                           "D:month", "G2.TXT"}))
                .exit_code,
            0);
  const std::string good = ReadFile(dir / "good.hst");
  // The directory of two baselines; each baseline a file beside it.
  ASSERT_EQ(good.size(), 40u + 2 * 48u);
  const struct {
    const char* how;
    std::string history;  // as named, from the board's directory
    std::string bytes;    // written there first, unless "-" (nothing) or "/" (a directory)
    int exit_code;
    const char* words;  // in --check's history line
  } cases[] = {
      {"empty", "h.hst", "", 65, "h.hst: not a moltnray history"},
      {"cut", "h.hst", good.substr(0, 100), 65, "h.hst: a history cut short"},
      {"saved by an editor", "h.hst", good + "\n", 65,
       "h.hst: a history with bytes after its last baseline"},
      {"foreign", "h.hst", "not a history\n", 65, "h.hst: not a moltnray history"},
      {"in a missing directory", "nodir/h.hst", "-", 3, "nodir/h.hst cannot be read (error 3;"},
      {"a directory", "h.hst", "/", 5, "h.hst cannot be read (error 5; it is a directory)"},
      {"the log", "l.log", "-", 64, "l.log: the same file as the log l.log"},
      {"users.dat", "users.dat", "-", 64, "users.dat: the same file as the users.dat"},
      {"config.1", "config.1", "-", 64, "config.1: the same file as the configuration config.1"},
      {"a bulletin", "B.TXT", "an earlier bulletin\r\n", 65, "B.TXT: not a moltnray history"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::filesystem::remove_all(dir / "h.hst");
    WriteFile(dir / "l.log", "2026-12-27 00:00:00 node 1: wrote W.TXT; exit 0\n");
    if (c.bytes == "/") {
      std::filesystem::create_directory(dir / c.history);
    } else if (c.bytes != "-") {
      WriteFile(dir / c.history, c.bytes);
    }
    const std::vector<std::string> words = {"--log", "l.log",  "--history", c.history, "1",
                                            "10",    "U:week", "B.TXT",     "5",       "U",
                                            "A.TXT", "5",      "D:month",   "M.TXT"};
    std::vector<std::string> checked = words;
    checked.insert(checked.begin(), "--check");
    const std::map<std::string, std::string> before = Snapshot(dir.path);
    Outcome check = RunProcess(at(checked));
    EXPECT_EQ(CrashOf(check), "");
    EXPECT_EQ(check.exit_code, c.exit_code) << check.output << check.console;
    EXPECT_NE(check.output.find("\nhistory: " + std::string(c.words)), std::string::npos)
        << check.output;
    EXPECT_EQ(check.output.find(": 0 baselines"), std::string::npos) << check.output;
    EXPECT_EQ(check.output.find("is new"), std::string::npos) << check.output;
    EXPECT_TRUE(Snapshot(dir.path) == before) << "--check changed the board";
    Outcome run = RunProcess(at(words));
    EXPECT_EQ(CrashOf(run), "");
    EXPECT_EQ(run.exit_code, c.exit_code) << run.output << run.console;
  }
}

// The program's own files on random setups: the history (absent, new, valid
// with each period kind, foreign, cut, damaged, a directory, in a missing
// directory or one this user may not write, read-only, another user's in a
// sticky directory, named as another of the run's files, on a DOS drive
// beside a file whose name differs from its lock's in case, its lock
// planted as a link, a FIFO, a directory, a socket or a file this user may
// not open) and the log (absent, new, existing, a link, the history or its
// lock, a host file, a new bulletin of the run, unwritable, unreadable, in
// a directory this user may not write, /dev/full), with period lists among
// the all-time lists and every other fault of the setups above, several at
// once. --check must never crash, must change nothing, and must end as its
// run ends, naming the stop the run prints and telling of the log's fault
// the run tells of.
constexpr std::int64_t kOwnFilesTime = 1799056800;  // Mon 04 Jan 2027 10:00 UTC

struct OwnFilesSetup {
  std::string description;
  bool check_only = false;  // a run might wait for ever (a FIFO lock)
};

// Another user's file, as root gives it away; false where this is no root.
bool GiveToAnotherUser(const std::string& path) {
  return ::geteuid() == 0 && ::lchown(path.c_str(), 1234, 1234) == 0;
}

// A socket in the file system at `path`, left behind by its server.
void LeaveSocket(const std::string& path) {
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (listening >= 0 && path.size() < sizeof address.sun_path) {
    std::strcpy(address.sun_path, path.c_str());
    EXPECT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << path;
  }
  if (listening >= 0) ::close(listening);
}

// A history as a run left it: its own file and, from version 3, the
// baseline files beside it, by name.
struct MadeHistory {
  std::string file;
  std::map<std::string, std::string> baselines;
};

OwnFilesSetup AddOwnFiles(std::mt19937& random, const TempDir& dir, RandomSetup& setup,
                          const std::map<std::string, MadeHistory>& histories) {
  OwnFilesSetup own;
  auto note = [&own](const std::string& what) { own.description += what + "; "; };
  // Period lists among the all-time ones.
  for (std::size_t mode = 2; mode < setup.operands.size(); mode += 3) {
    if (!OneIn(random, 2)) continue;
    setup.operands[mode] =
        Pick<std::string>(random, {"U:week", "D:lastweek", "C:month", "M:lastmonth", "U:day",
                                   "U:lastyear", "U:fortnight", "x:week"});
    note("list mode " + setup.operands[mode]);
  }
  std::string history_kind = Pick<std::string>(random, {"absent",
                                                        "new",
                                                        "valid",
                                                        "valid",
                                                        "valid",
                                                        "foreign",
                                                        "cut",
                                                        "damaged",
                                                        "directory",
                                                        "missing directory",
                                                        "read-only",
                                                        "another file",
                                                        "lock link",
                                                        "lock FIFO",
                                                        "lock directory",
                                                        "lock socket",
                                                        "lock unreadable",
                                                        "another user's in a sticky directory",
                                                        "unwritable directory",
                                                        "on a DOS drive"});
  // The board's configuration names its directory as drive C:, as a
  // host under a DOS emulator does, and a file whose name differs from the
  // lock's only in case lies where the lock goes.
  const bool dos = history_kind == "on a DOS drive" && setup.config_written;
  if (history_kind == "on a DOS drive" && !dos) history_kind = "valid";
  if (history_kind == "another user's in a sticky directory" && ::geteuid() != 0) {
    history_kind = "valid";
  }
  note("history " + history_kind);
  std::string history = dir / "H.HST";
  if (history_kind == "another user's in a sticky directory") {
    std::filesystem::create_directory(dir / "sticky");
    ::chmod((dir / "sticky").c_str(), 01777);
    history = dir / "sticky/H.HST";
  } else if (history_kind == "unwritable directory") {
    std::filesystem::create_directory(dir / "closed");
    ::chmod((dir / "closed").c_str(), 0755);
    history = dir / "closed/H.HST";
  }
  if (history_kind != "absent") {
    auto valid = histories.begin();
    std::advance(valid,
                 std::uniform_int_distribution<std::size_t>(0, histories.size() - 1)(random));
    std::string bytes = valid->second.file;
    // Its baseline files beside it, by the names its directory gives them.
    if (history_kind != "directory" && history_kind != "missing directory") {
      const std::string beside = history.substr(0, history.rfind('/') + 1);
      for (const auto& [name, baseline] : valid->second.baselines) {
        WriteFile(beside + name, baseline);
      }
    }
    if (history_kind == "valid" || history_kind == "read-only" ||
        history_kind.rfind("lock", 0) == 0 || history_kind.rfind("another user", 0) == 0 ||
        (history_kind == "unwritable directory" && OneIn(random, 2)) || (dos && OneIn(random, 2))) {
      note("of " + valid->first);
      WriteFile(history, bytes);
    } else if (history_kind == "foreign") {
      WriteFile(history, "name,uploads\nAnn,100\n");
    } else if (history_kind == "cut") {
      WriteFile(history, bytes.substr(0, std::uniform_int_distribution<std::size_t>(
                                             0, bytes.size() - 1)(random)));
    } else if (history_kind == "damaged") {
      const std::size_t at =
          std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random);
      note("byte " + std::to_string(at) + " of " + valid->first);
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << (at % 8)));
      WriteFile(history, bytes);
    } else if (history_kind == "directory") {
      std::filesystem::create_directory(history);
    } else if (history_kind == "missing directory") {
      history = dir / "nodir/H.HST";
    } else if (history_kind == "another file") {
      std::vector<std::string> others = {dir / "users.dat", dir / "config.1",
                                         setup.operands.size() > 3 ? setup.operands[3] : history};
      for (std::size_t o = 0; o + 1 < setup.options.size(); ++o) {
        if (setup.options[o] == "--template" || setup.options[o] == "--exclude-file") {
          others.push_back(setup.options[o + 1]);
        }
      }
      others.push_back(dir / "out/run.log");
      history = Pick(random, others);
      note("named " + history);
    }
    if (history_kind == "read-only") ::chmod(history.c_str(), 0444);
    const std::string lock = history + ".lock";
    if (history_kind == "lock link") {
      const std::string target =
          Pick<std::string>(random, {dir / "users.dat", dir / "nowhere", dir / "out"});
      note("to " + target);
      std::filesystem::create_symlink(target, lock);
      if (OneIn(random, 2) && GiveToAnotherUser(lock)) note("planted by another user");
    } else if (history_kind == "lock FIFO") {
      ::mkfifo(lock.c_str(), 0644);
      own.check_only = true;
    } else if (history_kind == "lock directory") {
      std::filesystem::create_directory(lock);
    } else if (history_kind == "lock socket") {
      LeaveSocket(lock);
    } else if (history_kind == "lock unreadable") {
      // Root's, which no other user may open.
      WriteFile(lock, "");
      ::chmod(lock.c_str(), 0600);
      ::chmod(history.c_str(), 0666);
    } else if (history_kind == "another user's in a sticky directory") {
      ::chmod(history.c_str(), 0644);
      GiveToAnotherUser(history);
      if (OneIn(random, 2)) {
        WriteFile(lock, "");
        GiveToAnotherUser(lock);
        note("with its lock");
      }
    } else if (dos) {
      if (FileExists(history)) ::chmod(history.c_str(), 0666);
      const std::string planted =
          dir / Pick<std::string>(random, {"h.hst.lock", "H.HST.LOCK", "H.hst.Lock"});
      const std::string kind = Pick<std::string>(
          random, {"file", "unreadable file", "directory", "link to nowhere", "two files"});
      note("planted " + planted + " (" + kind + ")");
      if (kind == "file" || kind == "unreadable file") {
        WriteFile(planted, "");
        ::chmod(planted.c_str(), kind == "file" ? 0666 : 0600);
      } else if (kind == "directory") {
        std::filesystem::create_directory(planted);
      } else if (kind == "link to nowhere") {
        std::filesystem::create_symlink(dir / "nowhere", planted);
      } else {
        WriteFile(dir / "h.hst.lock", "");
        WriteFile(dir / "H.HST.LOCK", "");
      }
      board::WriteFileBytes(dir / "config.1", board::EncodeConfig("C:\\"));
      setup.options.insert(setup.options.begin(), {"--drive", "C=" + dir.path});
      history = Pick<std::string>(random, {"C:\\H.HST", "c:\\h.hst"});
    }
    setup.options.insert(setup.options.begin(), {"--history", history});
  }
  std::string log_kind = Pick<std::string>(
      random, {"absent", "absent", "new", "existing", "link", "the history", "the lock",
               "users.dat", "config.1", "unwritable", "a directory", "unreadable",
               "in an unwritable directory", "a new bulletin", "/dev/full"});
  note("log " + log_kind);
  std::string log = dir / "out/run.log";
  const std::string earlier_line = "2027-01-03 10:00:00 node 1: wrote B.TXT; exit 0\n";
  if (log_kind == "existing" || log_kind == "unwritable" || log_kind == "unreadable") {
    WriteFile(log, earlier_line);
  }
  if (log_kind == "unwritable") ::chmod(log.c_str(), 0444);
  if (log_kind == "unreadable") ::chmod(log.c_str(), 0600);
  if (log_kind == "link") {
    WriteFile(dir / "out/real.log", earlier_line);
    std::filesystem::create_symlink(dir / "out/real.log", log);
  }
  if (log_kind == "the history") log = history;
  if (log_kind == "the lock") log = history + ".lock";
  if (log_kind == "users.dat") log = dir / "users.dat";
  if (log_kind == "config.1") log = dir / "config.1";
  if (log_kind == "a directory") log = dir / "out/SUB";
  if (log_kind == "in an unwritable directory") {
    std::filesystem::create_directory(dir / "logs");
    ::chmod((dir / "logs").c_str(), 0755);
    log = dir / "logs/run.log";
  }
  // The first list's bulletin, which the run would make.
  if (log_kind == "a new bulletin") log = dir / "out/NEW0.TXT";
  if (log_kind == "/dev/full") log = "/dev/full";
  if (log_kind != "absent") setup.options.insert(setup.options.begin(), {"--log", log});
  return own;
}

// Histories of each period kind, made by the program (or by `program`):
// a day's, week's, month's and year's current and previous baselines; the
// history's own file and its baseline files by name.
std::map<std::string, MadeHistory> MadeHistories(const std::string& program = {}) {
  std::map<std::string, MadeHistory> histories;
  TempDir board;
  board::WriteFileBytes(board / "users.dat", board::EncodeUsers(SmallBoard()));
  board::WriteFileBytes(board / "config.1", board::EncodeConfig(board.path));
  const struct {
    const char* name;
    std::vector<std::string> lists;
  } kinds[] = {
      {"day", {"5", "U:day", board / "B.TXT"}},
      {"week", {"5", "U:week", board / "B.TXT"}},
      {"month", {"5", "U:month", board / "B.TXT"}},
      {"year", {"5", "U:year", board / "B.TXT"}},
      {"every kind",
       {"5", "U:day", board / "B.TXT", "5", "D:lastweek", board / "C.TXT", "5", "C:month",
        board / "D.TXT", "5", "M:lastyear", board / "E.TXT"}},
  };
  for (const auto& kind : kinds) {
    const std::string history = board / (std::string(kind.name) + ".hst");
    for (std::int64_t before : {400 * 86400, 40 * 86400, 2 * 86400}) {
      Invocation run;
      if (!program.empty()) run.program = program;
      run.environment["SYSTEM"] = board.path;
      run.environment["SOURCE_DATE_EPOCH"] = std::to_string(kOwnFilesTime - before);
      run.environment["TZ"] = "UTC";
      run.arguments = {"-q", "--history", history, "1"};
      run.arguments.insert(run.arguments.end(), kind.lists.begin(), kind.lists.end());
      Outcome outcome = RunProcess(run);
      EXPECT_EQ(outcome.exit_code, 0) << outcome.console;
    }
    MadeHistory& made = histories[kind.name];
    made.file = ReadFile(history);
    // Version 3: the file names of its baselines, 16 bytes at 40 + 48 i + 32.
    if (made.file.size() >= 40 && made.file[8] == 3) {
      for (std::size_t i = 0; 40 + 48 * (i + 1) <= made.file.size(); ++i) {
        std::string name = made.file.substr(40 + 48 * i + 32, 16);
        name = name.substr(0, name.find('\0'));
        made.baselines[name] = ReadFile(board / name);
      }
    }
  }
  return histories;
}

// The lines of `text`, without their line ends.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// --check's line of the log, and the run's word of it on the console.
std::string LineStarting(const std::string& text, const std::string& start) {
  for (const std::string& line : Lines(text)) {
    if (line.rfind(start, 0) == 0) return line;
  }
  return {};
}

// The stop --check's verdict names, as the run would print it: empty
// where it names none.
std::string PredictedStop(const Outcome& predicted) {
  const std::string verdict = LineStarting(predicted.output, "verdict: a run would stop: ");
  const std::size_t end = verdict.rfind(" (exit code ");
  if (verdict.empty() || end == std::string::npos) return {};
  const std::size_t start = std::string("verdict: a run would stop: ").size();
  return verdict.substr(start, end - start);
}

// Every file a run left under `path`, by its name there, with its mode
// and bytes; the copy of the program a run as user 65534 starts is left
// out.
std::map<std::string, std::string> FilesAfter(const std::string& path) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : Snapshot(path)) {
    const std::string shown = name.substr(path.size());
    if (shown == "/moltnray") continue;
    struct stat status;
    const std::string mode =
        ::lstat(name.c_str(), &status) == 0 ? std::to_string(status.st_mode & 07777) : "none";
    files[shown] = "mode " + mode + ": " + WithBoardShown(bytes, path);
  }
  return files;
}

// What one setup shows of --check and its run beside each other.
struct SetupResult {
  std::string description;
  Outcome predicted;
  Outcome ran;
  bool ran_too = false;
  std::map<std::string, std::string> after;  // the board after the run, where kept
};

// One random setup of the program's own files, --check first, then the run.
SetupResult RunOwnFilesSetup(std::mt19937& random, const TempDir& board,
                             const std::map<std::string, MadeHistory>& histories,
                             const std::string& described, const std::string& program = {},
                             bool keep_files = false) {
  SetupResult result;
  RandomSetup setup = MakeSetup(random, board);
  OwnFilesSetup own = AddOwnFiles(random, board, setup, histories);
  result.description = described + setup.description + own.description;
  SCOPED_TRACE(result.description);
  Invocation check;
  if (setup.as_nobody) check = AsNobodyIn(check, board.path);
  if (!program.empty() && setup.as_nobody) {
    // Where that user may run it, in place of the built program's copy.
    std::filesystem::copy_file(program, check.program,
                               std::filesystem::copy_options::overwrite_existing);
  } else if (!program.empty()) {
    check.program = program;
  }
  check.environment["SYSTEM"] = board.path;
  check.environment["SOURCE_DATE_EPOCH"] = std::to_string(kOwnFilesTime);
  check.environment["TZ"] = "UTC";
  check.arguments = setup.options;
  check.arguments.push_back("--check");
  check.arguments.insert(check.arguments.end(), setup.operands.begin(), setup.operands.end());
  const std::map<std::string, std::string> before = Snapshot(board.path);
  result.predicted = RunProcess(check);
  EXPECT_EQ(CrashOf(result.predicted), "") << result.predicted.output;
  EXPECT_NE(result.predicted.exit_code, -1);
  EXPECT_TRUE(Snapshot(board.path) == before) << "--check changed the board";
  if (own.check_only) return result;
  Invocation run = check;
  run.arguments = setup.options;
  run.arguments.insert(run.arguments.end(), setup.operands.begin(), setup.operands.end());
  result.ran = RunProcess(run);
  result.ran_too = true;
  EXPECT_EQ(CrashOf(result.ran), "");
  if (keep_files) result.after = FilesAfter(board.path);
  return result;
}

// Where --check and its run disagree: the exit code, a warning or the
// log's fault the run tells and --check does not, or the stop --check's
// verdict quotes, which the run did not print. Empty where they agree.
std::string Disagreement(const SetupResult& result) {
  if (!result.ran_too) return {};
  const Outcome& predicted = result.predicted;
  const Outcome& ran = result.ran;
  if (predicted.exit_code != ran.exit_code) {
    return "--check " + std::to_string(predicted.exit_code) + ", the run " +
           std::to_string(ran.exit_code);
  }
  // Every warning the run tells, --check tells.
  for (const std::string& line : Lines(ran.console)) {
    if (line.rfind("moltnray: warning: ", 0) != 0) continue;
    const std::string warning = line.substr(std::string("moltnray: ").size());
    if (predicted.output.find("\n" + warning + "\n") == std::string::npos &&
        predicted.output.rfind(warning + "\n", 0) != 0) {
      return "the run said \"" + line + "\", which --check does not tell";
    }
  }
  const std::string told = LineStarting(ran.console, "moltnray: log ");
  const std::string log_line = LineStarting(predicted.output, "log: ");
  if (!told.empty() && (log_line.find("a run makes it and adds its line") != std::string::npos ||
                        log_line.find("a run adds its line") != std::string::npos)) {
    return "the run said \"" + told + "\", --check \"" + log_line + "\"";
  }
  if (ran.exit_code == 0) return {};
  // Its first line, as the run prints it (a reason line also shows where it
  // stopped).
  const std::string stop = PredictedStop(predicted);
  const std::string stop_line = stop.substr(0, stop.find('\n'));
  if ((ran.output + ran.console).find(stop_line) == std::string::npos) {
    return "--check's verdict names \"" + stop_line + "\", which the run did not print";
  }
  return {};
}

// Seeds of their own, each a ctest entry of its own, of 500 setups each:
// 5,000 in all, each entry well within its time limit under the
// sanitizers too.
// MOLTNRAY_AGREEMENT_SEED moves every seed by the same amount and
// MOLTNRAY_AGREEMENT_SETUPS sets the setups of each.
constexpr unsigned long kOwnFilesSeeds[] = {20270103, 20270104, 20270105, 20270106, 20270107,
                                            20270108, 20270109, 20270110, 20270111, 20270112};
constexpr unsigned long kOwnFilesSetups = 500;

class OwnFilesAgreementTest : public BoardTest,
                              public ::testing::WithParamInterface<unsigned long> {};

TEST_P(OwnFilesAgreementTest, CheckAgreesWithTheRunOnTheProgramsOwnFiles) {
  const std::map<std::string, MadeHistory> histories = MadeHistories();
  ASSERT_FALSE(HasFailure());
  const unsigned long seed = GetParam() + EnvironmentNumber("MOLTNRAY_AGREEMENT_SEED", 0);
  const unsigned long setups = EnvironmentNumber("MOLTNRAY_AGREEMENT_SETUPS", kOwnFilesSetups);
  std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
  std::vector<std::string> disagreements;
  unsigned long runs = 0;
  for (unsigned long n = 0; n < setups; ++n) {
    TempDir board;
    const std::string described =
        "setup " + std::to_string(n) + " of seed " + std::to_string(seed) + ": ";
    SetupResult result = RunOwnFilesSetup(random, board, histories, described, "");
    if (result.ran_too) ++runs;
    const std::string disagreement = Disagreement(result);
    if (disagreement.empty()) continue;
    disagreements.push_back(result.description + disagreement);
    ADD_FAILURE() << result.description << disagreement << "\n--check said:\n"
                  << result.predicted.output << result.predicted.console << "the run said:\n"
                  << result.ran.output << result.ran.console;
  }
  std::cout << disagreements.size() << " of " << runs
            << " runs ended otherwise than --check said\n";
  for (const std::string& line : disagreements) std::cout << "  " << line << "\n";
}

INSTANTIATE_TEST_SUITE_P(Seeds, OwnFilesAgreementTest, ::testing::ValuesIn(kOwnFilesSeeds));

// The program before the mends of --check, given as
// MOLTNRAY_REFERENCE_PROGRAM: every run, on the suite's boards and on the
// random setups above, ends as it did, with the same bytes on standard
// output and the console (the board's directory shown as $BOARD), the same
// bulletins, history and log, byte for byte and mode for mode. The runs
// that may differ are those of a mend of the run, listed here by name:
struct Mend {
  const char* name;
  const char* reason;
  const char* setup_words;  // in the setup's description
  // Where the lock's own fault stops the run, its words name the lock (as
  // found, "H.HST.lock (WHERE IT LEADS)") where they named the history: the
  // run's console and files are compared with the lock's name put back.
  bool lock_named;
};
constexpr Mend kMends[] = {
    {"a DOS drive's lock in another case",
     "the lock's name is looked up for case as the history's is, so that a run meets the file "
     "--check names",
     "history on a DOS drive", false},
    {"the lock named in the reason line",
     "a lock that stops the run is named as the lock, as found, in the stop's words (a quiet "
     "run's reason line, the log's line), not as the history",
     "history lock ", true},
};

// The board's files with each history told by what it holds, whatever its
// layout: its week start and each baseline's kind, place, time and users'
// bytes, where a history of version 3 (this program's, the first time it
// changes one) keeps the users in a file of each baseline's own beside
// it, named by its directory, and the program before kept every baseline
// in the one file (version 1 or 2). Those baseline files are then part of
// their history's line, and not files of their own.
std::map<std::string, std::string> HistoriesByContent(std::map<std::string, std::string> files) {
  auto number = [](const std::string& bytes, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
      value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    }
    return value;
  };
  std::vector<std::string> baseline_files;
  for (auto& [name, shown] : files) {
    const std::size_t colon = shown.find(": ");
    if (colon == std::string::npos) continue;
    const std::string bytes = shown.substr(colon + 2);
    if (bytes.size() < 32 || bytes.compare(0, 8, "\x89MRH\r\n\x1a\n") != 0) continue;
    const std::uint64_t version = number(bytes, 8, 4);
    const std::uint64_t count = number(bytes, 12, 4);
    std::string content = "week start " + std::to_string(number(bytes, 16, 4));
    const std::string beside = name.substr(0, name.rfind('/') + 1);
    bool whole = true;
    for (std::size_t i = 0; i < count && whole; ++i) {
      const std::size_t entry = version == 3 ? 40 + 48 * i : 32 + 40 * i;
      if (bytes.size() < entry + (version == 3 ? 48 : 40)) {
        whole = false;
        break;
      }
      const std::uint64_t users = number(bytes, entry + 16, 8);
      std::string entries;
      if (version == 3) {
        std::string file = bytes.substr(entry + 32, 16);
        file = beside + file.substr(0, file.find('\0'));
        auto found = files.find(file);
        if (found == files.end()) {
          whole = false;
          break;
        }
        entries = found->second.substr(found->second.find(": ") + 2);
        entries = entries.size() >= 48 ? entries.substr(48) : "";
        baseline_files.push_back(file);
      } else {
        entries = bytes.substr(std::min<std::size_t>(bytes.size(), number(bytes, entry + 24, 8)),
                               users * 32);
      }
      content += "; kind " + std::to_string(static_cast<unsigned char>(bytes[entry])) + " place " +
                 std::to_string(static_cast<unsigned char>(bytes[entry + 1])) + " taken " +
                 std::to_string(number(bytes, entry + 8, 8)) + " users " + std::to_string(users) +
                 ": " + entries;
    }
    if (whole) shown = shown.substr(0, colon + 2) + "a history: " + content;
  }
  for (const std::string& file : baseline_files) files.erase(file);
  return files;
}

// How `now` differs from `before`: empty where it does not.
std::string Difference(const std::string& what, const std::string& now, const std::string& before) {
  if (now == before) return {};
  return what + " now:\n" + now + "\n" + what + " before:\n" + before + "\n";
}

std::string RunDifference(const Outcome& now, const std::string& now_board, const Outcome& before,
                          const std::string& before_board) {
  std::string text;
  if (now.exit_code != before.exit_code) {
    text += "exit code " + std::to_string(now.exit_code) + " now, " +
            std::to_string(before.exit_code) + " before\n";
  }
  text += Difference("standard output", WithBoardShown(now.output, now_board),
                     WithBoardShown(before.output, before_board));
  text += Difference("console", WithBoardShown(now.console, now_board),
                     WithBoardShown(before.console, before_board));
  return text;
}

// `text` with the lock named as the program before named it: "X.lock
// (WHERE): " as "X.lock: ", and with `as_history`, "X.lock: " as "X: ".
std::string LockNamedAsBefore(const std::string& text, bool as_history) {
  std::string before = std::regex_replace(text, std::regex(R"(\.lock \([^)]*\): )"), ".lock: ");
  if (as_history) before = std::regex_replace(before, std::regex(R"(\.lock: )"), ": ");
  return before;
}

Outcome LockNamedAsBefore(Outcome outcome, bool as_history) {
  outcome.console = LockNamedAsBefore(outcome.console, as_history);
  return outcome;
}

std::map<std::string, std::string> LockNamedAsBefore(std::map<std::string, std::string> files,
                                                     bool as_history) {
  for (auto& [name, bytes] : files) bytes = LockNamedAsBefore(bytes, as_history);
  return files;
}

std::string FilesDifference(const std::map<std::string, std::string>& now,
                            const std::map<std::string, std::string>& before) {
  std::string text;
  for (const auto& [name, bytes] : now) {
    auto earlier = before.find(name);
    text += earlier == before.end() ? name + " is new\n" : Difference(name, bytes, earlier->second);
  }
  for (const auto& [name, bytes] : before) {
    if (now.count(name) == 0) text += name + " is gone\n";
  }
  return text;
}

class ProgramBeforeTest : public BoardTest {
 protected:
  void SetUp() override {
    const char* reference = std::getenv("MOLTNRAY_REFERENCE_PROGRAM");
    if (reference == nullptr || *reference == '\0') {
      GTEST_SKIP() << "MOLTNRAY_REFERENCE_PROGRAM names no program to compare with";
    }
    reference_program = reference;
  }
  std::string reference_program;
};

// The suite's boards: the small board of the golden bulletins and the
// sample board, each run after run by both programs from the same start.
TEST_F(ProgramBeforeTest, RunsOnTheSuitesBoardsAreAsBefore) {
  const struct {
    const char* board;  // "small", "sample" or "dos" (SYSTEM is C:\BBS, on drive $D)
    // One after another, a day apart but where the first word is "@DAYS":
    // at that many days from the first.
    std::vector<std::vector<std::string>> runs;
  } cases[] = {
      {"small",
       {{"1", "10", "U", "$B/B.TXT", "5", "D", "$B/D.TXT", "-1", "C", "$B/C.TXT", "3", "M",
         "$B/M.TXT"}}},
      {"small", {{"-q", "--exclude", "grace hopper", "1", "5", "U", "$B/B.TXT"}}},
      {"sample",
       {{"--log", "$B/run.log", "--history", "$B/H.HST", "1", "10", "U:week", "$B/W.TXT", "10",
         "D:lastweek", "$B/L.TXT", "5", "C:month", "$B/C.TXT"},
        {"--log", "$B/run.log", "--history", "$B/H.HST", "1", "10", "U:week", "$B/W.TXT", "10",
         "D:lastweek", "$B/L.TXT", "5", "C:month", "$B/C.TXT"},
        {"-q", "--log", "$B/run.log", "--history", "$B/H.HST", "1", "10", "U:day", "$B/W.TXT"}}},
      {"sample", {{"1", "-1", "U", "$B/ALL.TXT"}, {"1", "10", "U"}, {"9", "10", "U", "$B/B.TXT"}}},
      {"sample", {{"--check", "1", "10", "U", "$B/B.TXT"}, {"--help"}, {"--version"}}},
      {"sample",
       {{"--template", "$B/t.tpl", "1", "10", "U", "$B/T.TXT"},
        {"--print-template"},
        {"--log", "$B/users.dat", "1", "10", "U", "$B/B.TXT"},
        {"--log", "/dev/full", "1", "10", "U", "$B/B.TXT"}}},
      // A clock that runs ahead and is put back, and another week start.
      {"sample",
       {{"--history", "$B/H.HST", "1", "10", "U:week", "$B/W.TXT", "5", "U:lastweek", "$B/L.TXT"},
        {"@8", "--history", "$B/H.HST", "1", "10", "U:week", "$B/W.TXT", "5", "U:lastweek",
         "$B/L.TXT"},
        {"@-30", "--history", "$B/H.HST", "1", "10", "U:week", "$B/W.TXT"},
        {"@-30", "-q", "--history", "$B/H.HST", "1", "10", "U:week", "$B/W.TXT"},
        {"@-30", "--drop-future-baselines", "--history", "$B/H.HST", "1", "10", "U:week",
         "$B/W.TXT"},
        {"@-29", "--week-start", "sunday", "--history", "$B/H.HST", "1", "10", "U:week",
         "$B/W.TXT"}}},
      {"dos",
       {{"--drive", "$D", "1", "10", "U", "C:\\BBS\\B.TXT"},
        {"--drive", "$D", "--log", "C:\\BBS\\RUN.LOG", "--history", "C:\\BBS\\H.HST", "1", "5",
         "D:month", "c:\\bbs\\m.txt"},
        {"--drive", "$D", "--log", "c:\\bbs\\run.log", "--history", "c:\\bbs\\h.hst", "1", "5",
         "D:month", "C:\\BBS\\M.TXT"},
        {"1", "10", "U", "C:\\BBS\\B.TXT"}}},
  };
  for (const auto& c : cases) {
    TempDir boards[2];
    std::vector<Outcome> outcomes[2];
    for (int which = 0; which < 2; ++which) {
      const std::string& path = boards[which].path;
      if (std::string(c.board) == "small") {
        board::WriteFileBytes(boards[which] / "config.1", board::EncodeConfig(path));
        board::WriteFileBytes(boards[which] / "users.dat", board::EncodeUsers(SmallBoard()));
      } else {
        Invocation make;
        make.program = MAKE_SAMPLE_BOARD_PROGRAM;
        make.arguments = {path};
        if (std::string(c.board) == "dos") {
          make.arguments.insert(make.arguments.begin(), {"--dos-dir", "C:\\BBS\\DATA"});
        }
        ASSERT_EQ(RunProcess(make).exit_code, 0);
      }
      WriteFile(boards[which] / "t.tpl",
                "%%header\nTop {count}\n%%row\n{rank:3}. {name:20}\n%%footer\nEnd\n");
      std::int64_t time = kOwnFilesTime;
      for (const std::vector<std::string>& words : c.runs) {
        Invocation run;
        if (which == 1) run.program = reference_program;
        run.environment["SYSTEM"] = std::string(c.board) == "dos" ? "C:\\BBS" : path;
        run.environment["TZ"] = "UTC";
        for (const std::string& word : words) {
          if (word.rfind("@", 0) == 0) {
            time = kOwnFilesTime + std::stoll(word.substr(1)) * 86400;
          } else if (word == "$D") {
            run.arguments.push_back("C=" + path);
          } else {
            run.arguments.push_back(word.rfind("$B", 0) == 0 ? path + word.substr(2) : word);
          }
        }
        run.environment["SOURCE_DATE_EPOCH"] = std::to_string(time);
        outcomes[which].push_back(RunProcess(run));
        time += 86400;
      }
    }
    for (std::size_t r = 0; r < c.runs.size(); ++r) {
      std::string words;
      for (const std::string& word : c.runs[r]) words += " " + word;
      SCOPED_TRACE(std::string(c.board) + " board, run" + words);
      // --check's words and verdicts are its own to mend; what it changes
      // (nothing) is compared with the files below.
      if (std::find(c.runs[r].begin(), c.runs[r].end(), "--check") != c.runs[r].end()) continue;
      EXPECT_EQ(RunDifference(outcomes[0][r], boards[0].path, outcomes[1][r], boards[1].path), "");
    }
    // The history by what it holds: this program writes version 3.
    EXPECT_EQ(FilesDifference(HistoriesByContent(FilesAfter(boards[0].path)),
                              HistoriesByContent(FilesAfter(boards[1].path))),
              "");
  }
}

// The random setups of the program's own files, the same setup for both
// (one generator's state, twice), with the seeds and counts of the
// differential test.
TEST_F(ProgramBeforeTest, RunsOnRandomSetupsAreAsBefore) {
  // Made by the program before, which reads no history of version 3.
  const std::map<std::string, MadeHistory> histories = MadeHistories(reference_program);
  ASSERT_FALSE(HasFailure());
  unsigned long compared = 0;
  unsigned long layouts = 0;
  std::map<std::string, unsigned long> mended;
  for (unsigned long fixed : kOwnFilesSeeds) {
    const unsigned long seed = fixed + EnvironmentNumber("MOLTNRAY_AGREEMENT_SEED", 0);
    const unsigned long setups = EnvironmentNumber("MOLTNRAY_AGREEMENT_SETUPS", kOwnFilesSetups);
    std::mt19937 random(static_cast<std::mt19937::result_type>(seed));
    for (unsigned long n = 0; n < setups; ++n) {
      std::mt19937 twin = random;
      TempDir now_board;
      TempDir before_board;
      const std::string described =
          "setup " + std::to_string(n) + " of seed " + std::to_string(seed) + ": ";
      SetupResult now = RunOwnFilesSetup(random, now_board, histories, described, {}, true);
      SetupResult before =
          RunOwnFilesSetup(twin, before_board, histories, described, reference_program, true);
      ASSERT_EQ(WithBoardShown(now.description, now_board.path),
                WithBoardShown(before.description, before_board.path));
      if (!now.ran_too) continue;
      ++compared;
      const Mend* mend = nullptr;
      for (const Mend& m : kMends) {
        if (now.description.find(m.setup_words) != std::string::npos) mend = &m;
      }
      std::string files = FilesDifference(now.after, before.after);
      // A history this program wrote anew is of version 3: the same
      // baselines, byte for byte, in files of their own.
      if (!files.empty() &&
          FilesDifference(HistoriesByContent(now.after), HistoriesByContent(before.after))
              .empty()) {
        files.clear();
        ++layouts;
      }
      const std::string difference =
          RunDifference(now.ran, now_board.path, before.ran, before_board.path) + files;
      if (difference.empty()) continue;
      bool mended_only = mend != nullptr && !mend->lock_named;
      for (bool as_history : {false, true}) {
        if (mend == nullptr || !mend->lock_named || mended_only) continue;
        mended_only = (RunDifference(LockNamedAsBefore(now.ran, as_history), now_board.path,
                                     before.ran, before_board.path) +
                       FilesDifference(HistoriesByContent(LockNamedAsBefore(now.after, as_history)),
                                       HistoriesByContent(before.after)))
                          .empty();
      }
      if (mended_only) {
        ++mended[mend->name];
        continue;
      }
      ADD_FAILURE() << now.description << "\n" << difference;
    }
  }
  std::cout << compared << " runs compared with " << reference_program << "\n";
  std::cout << "  " << layouts
            << " wrote the history as version 3: the same baselines in a file of each's own\n";
  for (const Mend& m : kMends) {
    if (mended.count(m.name) == 0) continue;
    std::cout << "  " << mended[m.name] << " differ by the mend: " << m.name << ": " << m.reason
              << "\n";
  }
}

}  // namespace
