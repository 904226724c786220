// What stops a run before it writes anything: the host's files, the
// bulletin's place, users.dat's records and who may open what. Each stop
// gives its message and exit code and leaves the earlier bulletin as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <limits>

#include "stop_fixture.h"

namespace {

using RunStopTest = StopTest;

TEST_F(RunStopTest, ConfigurationProblemsStopWithTheirNumbers) {
  WriteBoard(SmallBoard());
  // No config.7 in an existing directory: 2.
  ExpectStopKeepsEarlierBulletin(Run({"7", "10", "U", Bulletin()}),
                                 "Runtime error 002 at 0002:0001.", 2);

  Invocation missing_system = Run({"1", "10", "U", Bulletin()});
  missing_system.environment["SYSTEM"] = dir / "no-such-dir";
  ExpectStopKeepsEarlierBulletin(missing_system, "Runtime error 003 at 0002:0001.", 3);

  board::WriteFileBytes(dir / "config.1", board::EncodeConfig(dir.path, 9999));
  ExpectStopKeepsEarlierBulletin(Run({"1", "10", "U", Bulletin()}),
                                 "Runtime error 100 at 0002:0002.", 100);
}

TEST_F(RunStopTest, UnsetSystemLooksAtTheRoot) {
  WriteBoard(SmallBoard());
  Invocation invocation = Run({"no-such-node-here", "10", "U", Bulletin()});
  invocation.environment.clear();
  // A variable spelled in lower case is not SYSTEM.
  invocation.environment["system"] = dir.path;
  ExpectStopKeepsEarlierBulletin(invocation, "Runtime error 002 at 0002:0001.", 2);
}

TEST_F(RunStopTest, MissingUserFileShowsTheErrorLineAndExits1) {
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig(dir / "elsewhere"));
  Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.console, NoUserFileText());
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(ReadFile(Bulletin()), kEarlier);
}

TEST_F(RunStopTest, BulletinInAMissingDirectoryStopsWith3) {
  WriteBoard(SmallBoard());
  ExpectStopKeepsEarlierBulletin(Run({"1", "10", "U", dir / "nowhere/BULL.TXT"}),
                                 "Runtime error 003 at 0004:0001.", 3);
}

// The stop comes within a few reads of users.dat: a run that read on for
// ever would end at the bound instead, and fail here at once.
TEST_F(RunStopTest, UserFileWithAPartialRecordStopsWith100) {
  std::vector<unsigned char> bytes = board::EncodeUsers(SmallBoard());
  bytes.resize(2500);
  WriteUsersBytes(bytes);
  for (const char* threads : {"1", "4"}) {
    for (const char* block : {"1", "128"}) {
      SCOPED_TRACE(std::string(threads) + " threads, blocks of " + block);
      Invocation invocation = Run({"1", "10", "U", Bulletin()});
      invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
      invocation.environment["MOLTNRAY_MOST_READS"] = "100";
      invocation.environment["MOLTNRAY_THREADS"] = threads;
      invocation.environment["MOLTNRAY_BLOCK_RECORDS"] = block;
      ExpectStopKeepsEarlierBulletin(invocation, "Runtime error 100 at 0003:0002.", 100);
    }
  }
}

TEST_F(RunStopTest, FloatingPointFaultsInTheTotals) {
  const double max = std::numeric_limits<double>::max();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    std::vector<board::BoardUser> users;
    const char* message;
    int exit_code;
  } cases[] = {
      // One sum alone: the uploads' overflows, the downloads' is inf - inf.
      {{{"A", "", 0, 0, max, 0}, {"B", "", 0, 0, max, 0}}, "Runtime error 205 at 0001:0009.", 205},
      {{{"A", "", 0, 0, 0, inf}, {"B", "", 0, 0, 0, -inf}}, "Runtime error 207 at 0001:0009.", 207},
      // Both in the same record: the uploads' sum is checked first.
      {{{"A", "", 0, 0, max, inf}, {"B", "", 0, 0, max, -inf}},
       "Runtime error 205 at 0001:0009.",
       205},
      {{{"A", "", 0, 0, inf, max}, {"B", "", 0, 0, -inf, max}},
       "Runtime error 207 at 0001:0009.",
       207},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << &c - cases);
    WriteBoard(c.users);
    ExpectStopKeepsEarlierBulletin(Run({"1", "10", "U", Bulletin()}), c.message, c.exit_code);
  }
}

TEST_F(RunStopTest, NotANumberKeyStopsOnceItIsCompared) {
  WriteBoard({{"A", "", 0, 0, 5, 0}, {"B", "", 0, 0, std::nan(""), 0}});
  ExpectStopKeepsEarlierBulletin(Run({"1", "10", "U", Bulletin()}),
                                 "Runtime error 207 at 0005:000A.", 207);
}

// The record that stops a run, and where it lies in users.dat, in the line
// that tells a quiet run's stop and in the log.
TEST_F(RunStopTest, TheStoppingRecordAndItsByteInTheReasonLineAndTheLog) {
  const std::vector<board::BoardUser> users = {{"A", "", 0, 0, 5, 0},
                                               {"B", "", 0, 0, 6, 0},
                                               {"C", "", 0, 0, 7, 0},
                                               {"D", "", 0, 0, std::nan(""), 0},
                                               {"E", "", 0, 0, 8, 0}};
  std::vector<unsigned char> cut = board::EncodeUsers(users);
  cut.resize(2500);
  const struct {
    std::vector<unsigned char> bytes;
    const char* where;
  } cases[] = {
      {board::EncodeUsers(users), "record 3 (at byte 3000)"},
      {cut, "record 2 (at byte 2000)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    WriteUsersBytes(c.bytes);
    const std::string log = dir / "log.txt";
    ::unlink(log.c_str());
    Outcome outcome = RunProcess(Run({"-q", "--log", log, "1", "5", "U", Bulletin()}));
    EXPECT_NE(outcome.exit_code, 0);
    const std::string told = std::string("users.dat: ") + c.where + ": ";
    EXPECT_NE(outcome.console.find(told), std::string::npos) << outcome.console;
    EXPECT_NE(ReadFile(log).find(told), std::string::npos) << ReadFile(log);
  }
}

TEST_F(RunStopTest, RefusedAccessForAnOrdinaryUser) {
  WriteBoard(SmallBoard());
  ::chmod(Bulletin().c_str(), 0666);
  Invocation invocation = AsOrdinaryUser(Run({"1", "10", "U", Bulletin()}));

  // The bulletin's directory refuses new files. (A bulletin already there
  // that this user may write is rewritten in place instead.)
  ::chmod(dir.path.c_str(), 0555);
  ExpectStopKeepsEarlierBulletin(AsOrdinaryUser(Run({"1", "10", "U", dir / "NEW.TXT"})),
                                 "Runtime error 005 at 0004:0001.", 5);
  ::chmod(dir.path.c_str(), 0777);

  // A bulletin the user may not write is not replaced behind its back.
  ::chmod(Bulletin().c_str(), 0444);
  ExpectStopKeepsEarlierBulletin(invocation, "Runtime error 005 at 0004:0001.", 5);
  ::chmod(Bulletin().c_str(), 0666);

  ::chmod((dir / "users.dat").c_str(), 0);
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.console, NoUserFileText());
  ::chmod((dir / "users.dat").c_str(), 0644);

  ::chmod((dir / "config.1").c_str(), 0);
  ExpectStopKeepsEarlierBulletin(invocation, "Runtime error 005 at 0002:0001.", 5);
}

TEST_F(RunStopTest, ReadOnlyHostFilesWorkForAnOrdinaryUser) {
  WriteBoard(SmallBoard());
  // Opened for anything but reading, they would be refused.
  ::chmod((dir / "config.1").c_str(), 0444);
  ::chmod((dir / "users.dat").c_str(), 0444);
  ASSERT_EQ(::mkdir((dir / "out").c_str(), 0777), 0);
  ::chmod((dir / "out").c_str(), 0777);
  Invocation invocation = AsOrdinaryUser(Run({"1", "10", "U", dir / "out/BULL.TXT"}));
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_TRUE(MatchesGolden(ReadFile(dir / "out/BULL.TXT"), "small_uploads.txt"));
}

}  // namespace
