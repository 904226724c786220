// Every way a run can stop: the stop message, the exit code, and the
// earlier bulletin left as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "board_fixture.h"

namespace {

constexpr const char* kEarlier = "the earlier bulletin\r\n\x01\r\n";

class FailureTest : public BoardTest {
 protected:
  // Runs and checks the stop: message, exit code, nothing but the banner on
  // the console, the earlier bulletin intact and no other file left.
  void ExpectStopKeepsEarlierBulletin(const Invocation& invocation, const std::string& message,
                                      int exit_code) {
    std::vector<std::string> before = ListDirectory(dir.path);
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.output, message + "\n");
    EXPECT_EQ(outcome.exit_code, exit_code);
    EXPECT_EQ(outcome.console, BannerText());
    EXPECT_EQ(ReadFile(Bulletin()), kEarlier);
    EXPECT_EQ(ListDirectory(dir.path), before);
  }
  void SetUp() override { WriteFile(Bulletin(), kEarlier); }

  // The same run by a user whom file permissions bind. Root is bound by
  // none, so under root it runs as user 65534, to whom the board's files
  // are another user's. Any other user runs it as itself.
  Invocation AsOrdinaryUser(Invocation invocation) const {
    return ::geteuid() == 0 ? AsNobody(std::move(invocation)) : invocation;
  }
};

// The stop comes within a few reads of users.dat: a run that read on for
// ever would end at the bound instead, and fail here at once.
TEST_F(FailureTest, UserFileWithAPartialRecordStopsWith100) {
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

TEST_F(FailureTest, ConfigurationProblemsStopWithTheirNumbers) {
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

TEST_F(FailureTest, UnsetSystemLooksAtTheRoot) {
  WriteBoard(SmallBoard());
  Invocation invocation = Run({"no-such-node-here", "10", "U", Bulletin()});
  invocation.environment.clear();
  // A variable spelled in lower case is not SYSTEM.
  invocation.environment["system"] = dir.path;
  ExpectStopKeepsEarlierBulletin(invocation, "Runtime error 002 at 0002:0001.", 2);
}

TEST_F(FailureTest, MissingUserFileShowsTheErrorLineAndExits1) {
  board::WriteFileBytes(dir / "config.1", board::EncodeConfig(dir / "elsewhere"));
  Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.console, NoUserFileText());
  EXPECT_EQ(outcome.output, "");
  EXPECT_EQ(ReadFile(Bulletin()), kEarlier);
}

TEST_F(FailureTest, BulletinInAMissingDirectoryStopsWith3) {
  WriteBoard(SmallBoard());
  ExpectStopKeepsEarlierBulletin(Run({"1", "10", "U", dir / "nowhere/BULL.TXT"}),
                                 "Runtime error 003 at 0004:0001.", 3);
}

TEST_F(FailureTest, BulletinOnAFullDeviceStopsWith101) {
  WriteBoard(SmallBoard());
  ExpectStopKeepsEarlierBulletin(Run({"1", "10", "U", "/dev/full"}),
                                 "Runtime error 101 at 0004:0004.", 101);
}

TEST_F(FailureTest, WriteThatFailsPartWayLeavesTheEarlierBulletin) {
  std::vector<board::BoardUser> users(200, board::BoardUser{"Name", "Place", 1, 1, 1e6, 1e6});
  WriteBoard(users);
  // The earlier bulletin is larger than the limit: it must not be touched.
  std::string earlier(9000, 'x');
  WriteFile(Bulletin(), earlier);
  std::vector<std::string> before = ListDirectory(dir.path);
  Invocation invocation = Run({"1", "-1", "U", Bulletin()});
  invocation.file_size_limit = 8000;
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 101);
  EXPECT_EQ(outcome.output, "Runtime error 101 at 0004:0004.\n");
  EXPECT_EQ(ReadFile(Bulletin()), earlier);
  EXPECT_EQ(ListDirectory(dir.path), before);
}

TEST_F(FailureTest, FloatingPointFaultsInTheTotals) {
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

TEST_F(FailureTest, NotANumberKeyStopsOnceItIsCompared) {
  WriteBoard({{"A", "", 0, 0, 5, 0}, {"B", "", 0, 0, std::nan(""), 0}});
  ExpectStopKeepsEarlierBulletin(Run({"1", "10", "U", Bulletin()}),
                                 "Runtime error 207 at 0005:000A.", 207);
}

TEST_F(FailureTest, ALoneNotANumberKeyIsShown) {
  WriteBoard({{"A", "", 3, 4, std::nan(""), 6}});
  Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
  ASSERT_EQ(outcome.exit_code, 0);
  std::string bulletin = ReadFile(Bulletin());
  EXPECT_NE(bulletin.find("             NAN               6 @X01|"), std::string::npos);
  EXPECT_NE(bulletin.find("Total Ul.Bytes@X05: @X06[@X07            NAN@X06]"), std::string::npos);
}

TEST_F(FailureTest, ReadOnlyHostFilesWorkForAnOrdinaryUser) {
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

TEST_F(FailureTest, RefusedAccessForAnOrdinaryUser) {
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

}  // namespace
