// A run of several bulletins writes them at once and puts them in place in
// list order: the same bytes and console as one after another, and at a
// stop every bulletin before it in place, none after it, no temporary left.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "board_fixture.h"
#include "temporary_files.h"

namespace {

constexpr const char* kEarlier = "the earlier bulletin\r\n\x01\r\n";
constexpr int kLists = 8;
// The modes of the lists in turn, and the golden bulletin of each.
constexpr const char* kModes[] = {"U", "D", "C", "M"};
constexpr const char* kGoldens[] = {"small_uploads.txt", "small_downloads.txt", "small_callers.txt",
                                    "small_posters.txt"};

class BulletinsTogetherTest : public BoardTest {
 protected:
  void SetUp() override {
    WriteBoard(SmallBoard());
    ASSERT_EQ(::mkdir(out.c_str(), 0777), 0);
    ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
  }

  std::string Name(int list) const { return out + "/L" + std::to_string(list) + ".TXT"; }

  // Node 1 and eight lists, the modes in turn; list `large` (if any) of
  // ten rows, the others of `rows` rows.
  std::vector<std::string> Operands(const char* rows = "10", int large = -1) const {
    std::vector<std::string> operands = {"1"};
    for (int list = 0; list < kLists; ++list) {
      operands.insert(operands.end(), {list == large ? "10" : rows, kModes[list % 4], Name(list)});
    }
    return operands;
  }

  void WriteEarlier() const {
    for (int list = 0; list < kLists; ++list) WriteFile(Name(list), kEarlier);
  }

  // The bulletins' directory made anew, with the earlier bulletins if
  // `existing`; the directory and those of user 65534 for a run as that
  // user.
  void MakeOut(bool existing, bool nobody) const {
    std::filesystem::remove_all(out);
    ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
    if (existing) WriteEarlier();
    if (!nobody) return;
    ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
    for (int list = 0; existing && list < kLists; ++list) {
      ASSERT_EQ(::chown(Name(list).c_str(), 65534, 65534), 0);
    }
  }

  // The banner and the Created lines of the first `created` lists.
  std::string CreatedLines(int created) const {
    std::string text = BannerText();
    for (int list = 0; list < created; ++list) {
      text += "  .-.---> Created " + Name(list) + " successfully.\n";
    }
    return text;
  }

  // As user 65534, with a copy of the program of its own for each run.
  Invocation AsNobodyHere(Invocation invocation) {
    const std::string programs = dir / ("program" + std::to_string(++copies));
    EXPECT_EQ(::mkdir(programs.c_str(), 0755), 0);
    return AsNobodyIn(std::move(invocation), programs);
  }

  int copies = 0;
  TempDir control;
  std::string hold = control / "hold";
  std::string out = dir / "out";
};

// New and replaced, unnamed and named, on threads and one after another:
// each bulletin is its golden one, the Created lines come in list order,
// and only the bulletins are left.
TEST_F(BulletinsTogetherTest, WritesTheSameBytesAndLinesAsOneAfterAnother) {
  const struct {
    const char* how;
    bool existing;
    bool named;
    const char* threads;  // MOLTNRAY_THREADS; empty: the machine's
    bool nobody = false;  // as user 65534, who links an unnamed file through /proc
  } cases[] = {
      {"new, unnamed", false, false, ""},
      {"replaced, unnamed", true, false, ""},
      {"new, named", false, true, ""},
      {"replaced, named", true, true, ""},
      {"replaced, one after another", true, false, "1"},
      {"replaced, on two threads", true, false, "2"},
      {"new, as user 65534", false, false, "", true},
      {"replaced, as user 65534", true, false, "", true},
  };
  std::vector<std::string> names;
  for (int list = 0; list < kLists; ++list) names.push_back("L" + std::to_string(list) + ".TXT");
  for (const auto& c : cases) {
    // Not root: every row runs as an ordinary user already.
    if (c.nobody && ::geteuid() != 0) continue;
    SCOPED_TRACE(c.how);
    MakeOut(c.existing, c.nobody);
    Invocation invocation = Run(Operands());
    if (c.named) {
      invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
      invocation.environment["MOLTNRAY_NO_TMPFILE"] = "1";
    }
    if (c.threads[0] != '\0') invocation.environment["MOLTNRAY_THREADS"] = c.threads;
    Outcome outcome = RunProcess(c.nobody ? AsNobodyHere(invocation) : invocation);
    ASSERT_EQ(outcome.exit_code, 0) << outcome.console;
    EXPECT_EQ(outcome.console, CreatedLines(kLists) + " -' `-'\n");
    for (int list = 0; list < kLists; ++list) {
      EXPECT_TRUE(MatchesGolden(ReadFile(Name(list)), kGoldens[list % 4])) << Name(list);
    }
    EXPECT_EQ(ListDirectory(out), names);
  }
}

// The fifth bulletin does not fit (the file size limit lies between it and
// the others): the first four are in place, the fifth and the rest as they
// were or not there, no temporary is left, and the stop is a write's.
TEST_F(BulletinsTogetherTest, AFailureAtTheFifthLeavesTheFirstFourAndNothingElse) {
  // The bytes of each small bulletin, as a run of one alone writes it.
  std::vector<std::string> alone;
  for (int list = 0; list < 4; ++list) {
    ASSERT_EQ(RunProcess(Run({"1", "1", kModes[list], Name(list)})).exit_code, 0);
    alone.push_back(ReadFile(Name(list)));
    ASSERT_LT(alone.back().size(), 1400u);
  }
  ASSERT_GT(Golden("small_uploads.txt").size(), 1400u);
  const struct {
    const char* how;
    bool existing;
    bool named;
    bool nobody = false;
  } cases[] = {
      {"new, unnamed", false, false},
      {"replaced, unnamed", true, false},
      {"new, named", false, true},
      {"replaced, named", true, true},
      {"new, as user 65534", false, false, true},
      {"replaced, as user 65534", true, false, true},
  };
  for (const auto& c : cases) {
    // Not root: every row runs as an ordinary user already.
    if (c.nobody && ::geteuid() != 0) continue;
    SCOPED_TRACE(c.how);
    MakeOut(c.existing, c.nobody);
    Invocation invocation = Run(Operands("1", 4));
    invocation.file_size_limit = 1400;
    if (c.named) {
      invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
      invocation.environment["MOLTNRAY_NO_TMPFILE"] = "1";
    }
    Outcome outcome = RunProcess(c.nobody ? AsNobodyHere(invocation) : invocation);
    EXPECT_EQ(outcome.exit_code, 101);
    EXPECT_EQ(outcome.output, "Runtime error 101 at 0004:0004.\n");
    EXPECT_EQ(outcome.console, CreatedLines(4));
    for (int list = 0; list < 4; ++list) EXPECT_EQ(ReadFile(Name(list)), alone[list]) << list;
    for (int list = 4; list < kLists; ++list) {
      if (c.existing) {
        EXPECT_EQ(ReadFile(Name(list)), kEarlier) << list;
      } else {
        EXPECT_FALSE(FileExists(Name(list))) << list;
      }
    }
    EXPECT_EQ(TemporaryCount(out), 0);
    EXPECT_EQ(ListDirectory(out).size(), c.existing ? 8u : 4u);
  }
}

// Held while all eight are begun and being written: each has a new file
// of its own meanwhile. A signal that ends the run removes every one and
// leaves every bulletin as it was; a break ends it after the first is in
// place, with its Created line, and the rest as they were.
TEST_F(BulletinsTogetherTest, AStopWhileSeveralAreWrittenLeavesNoTemporary) {
  const struct {
    const char* how;
    bool named;
    int signal_number;
  } cases[] = {
      {"SIGTERM, unnamed", false, SIGTERM}, {"SIGTERM, named", true, SIGTERM},
      {"SIGHUP, named", true, SIGHUP},      {"break, unnamed", false, SIGINT},
      {"break, named", true, SIGINT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    WriteEarlier();
    Invocation invocation = Run(Operands());
    invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
    invocation.environment["MOLTNRAY_HOLD_FIFO"] = hold;
    if (c.named) invocation.environment["MOLTNRAY_NO_TMPFILE"] = "1";
    int new_files = 0;
    HoldRelease release;
    invocation.while_running = [&](pid_t pid) {
      WaitUntilOpeningAFifo(pid);
      new_files = c.named ? TemporaryCount(out) : UnnamedCount(pid, out);
      ::kill(pid, c.signal_number);
      if (c.signal_number == SIGINT) release.Open(hold);
    };
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(new_files, kLists);
    if (c.signal_number == SIGINT) {
      EXPECT_EQ(outcome.exit_code, 255);
      EXPECT_EQ(outcome.console, CreatedLines(1) + "^C\n");
      EXPECT_TRUE(MatchesGolden(ReadFile(Name(0)), kGoldens[0]));
    } else {
      EXPECT_EQ(outcome.signal, c.signal_number);
      EXPECT_EQ(outcome.console, BannerText());
      EXPECT_EQ(ReadFile(Name(0)), kEarlier);
    }
    for (int list = 1; list < kLists; ++list) EXPECT_EQ(ReadFile(Name(list)), kEarlier) << list;
    EXPECT_EQ(TemporaryCount(out), 0);
    EXPECT_EQ(ListDirectory(out).size(), 8u);
  }
}

// A bulletin rewritten where it is (it has another hard link) is written
// alone at its turn: the two before it are in place before it is written,
// the two after it are written only after it. The flushes and renames in
// the order they happen show it.
TEST_F(BulletinsTogetherTest, OneRewrittenInPlaceIsWrittenAloneAtItsTurn) {
  WriteEarlier();
  ASSERT_EQ(::link(Name(2).c_str(), (out + "/ALSO.TXT").c_str()), 0);
  const std::string log = control / "calls";
  std::vector<std::string> operands = {"1"};
  for (int list = 0; list < 5; ++list) {
    operands.insert(operands.end(), {"10", kModes[list % 4], Name(list)});
  }
  Invocation invocation = Run(operands);
  invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
  invocation.environment["MOLTNRAY_NO_TMPFILE"] = "1";
  invocation.environment["MOLTNRAY_CALL_LOG"] = log;
  Outcome outcome = RunProcess(invocation);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.console;
  std::string lines = CreatedLines(5) + " -' `-'\n";
  EXPECT_EQ(outcome.console, lines);
  for (int list = 0; list < 5; ++list) {
    EXPECT_TRUE(MatchesGolden(ReadFile(Name(list)), kGoldens[list % 4])) << Name(list);
  }
  EXPECT_EQ(ReadFile(out + "/ALSO.TXT"), ReadFile(Name(2)));

  std::vector<std::string> calls;
  std::istringstream text(ReadFile(log));
  for (std::string line; std::getline(text, line);) calls.push_back(line);
  auto at = [&](const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) - calls.begin();
  };
  const auto in_place = at("fsync " + Name(2));
  ASSERT_LT(in_place, static_cast<long>(calls.size())) << ReadFile(log);
  int temporaries_before = 0;
  for (long i = 0; i < in_place; ++i) {
    if (calls[i].rfind("fsync " + out + "/.moltnray-", 0) == 0) ++temporaries_before;
  }
  EXPECT_EQ(temporaries_before, 2) << ReadFile(log);
  for (int list : {0, 1}) {
    auto rename = std::find_if(calls.begin(), calls.end(), [&](const std::string& call) {
      return call.ends_with(" L" + std::to_string(list) + ".TXT");
    });
    EXPECT_LT(rename - calls.begin(), in_place) << list << "\n" << ReadFile(log);
  }
  for (int list : {3, 4}) {
    auto rename = std::find_if(calls.begin(), calls.end(), [&](const std::string& call) {
      return call.ends_with(" L" + std::to_string(list) + ".TXT");
    });
    EXPECT_GT(rename - calls.begin(), in_place) << list << "\n" << ReadFile(log);
    EXPECT_LT(rename - calls.begin(), static_cast<long>(calls.size())) << list;
  }
}

// Past the memory the bulletins drawn at once may share (16 MiB, a row
// counted at its widest), one is written alone: here a list of 4,600 rows
// of 3,800 bytes and more among short ones. The two before it are written at once,
// it alone after they are in place, and the two after it at once after it
// is: each new file's flush and rename, in the order they happen, show it.
TEST_F(BulletinsTogetherTest, OnePastTheMemoryIsWrittenAlone) {
  std::vector<board::BoardUser> users(4600, board::BoardUser{"Name", "Place", 1, 1, 1e6, 1e6});
  WriteBoard(users);
  const std::string layout = dir / "wide.tpl";
  WriteFile(layout, "%%header\nTop\n%%row\n{rank} {name:10} " + std::string(3800, 'x') +
                        "\n%%footer\nEnd\n");
  const std::string log = control / "calls";
  const char* counts[] = {"10", "10", "-1", "10", "10"};
  std::vector<std::string> operands = {"--template", layout, "1"};
  for (int list = 0; list < 5; ++list) {
    operands.insert(operands.end(), {counts[list], kModes[list % 4], Name(list)});
  }
  Invocation invocation = Run(operands);
  invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
  invocation.environment["MOLTNRAY_NO_TMPFILE"] = "1";
  invocation.environment["MOLTNRAY_CALL_LOG"] = log;
  Outcome outcome = RunProcess(invocation);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.console;
  EXPECT_EQ(outcome.console, CreatedLines(5) + " -' `-'\n");
  EXPECT_GT(ReadFile(Name(2)).size(), std::size_t{4600} * 3800);

  std::vector<std::string> calls;
  std::istringstream text(ReadFile(log));
  for (std::string line; std::getline(text, line);) calls.push_back(line);
  // Each list's rename and its new file's flush, by their places in the log.
  long renamed[5];
  long flushed[5];
  for (int list = 0; list < 5; ++list) {
    const std::string ending = " L" + std::to_string(list) + ".TXT";
    auto rename = std::find_if(calls.begin(), calls.end(), [&](const std::string& call) {
      return call.rfind("rename .moltnray-", 0) == 0 && call.ends_with(ending);
    });
    ASSERT_TRUE(rename != calls.end()) << list << "\n" << ReadFile(log);
    const std::string temporary = rename->substr(7, rename->find(' ', 7) - 7);
    renamed[list] = rename - calls.begin();
    flushed[list] =
        std::find(calls.begin(), calls.end(), "fsync " + out + "/" + temporary) - calls.begin();
    ASSERT_LT(flushed[list], renamed[list]) << list << "\n" << ReadFile(log);
  }
  EXPECT_LT(flushed[1], renamed[0]) << ReadFile(log);
  EXPECT_GT(flushed[2], renamed[1]) << ReadFile(log);
  EXPECT_GT(flushed[3], renamed[2]) << ReadFile(log);
  EXPECT_LT(flushed[4], renamed[3]) << ReadFile(log);
}

}  // namespace
