// Bulletins rewritten where they are: one with other hard links (every
// name shows the new bulletin), and one this user may write in a directory
// it cannot. Not atomic: a failure part-way exits non-zero.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "board_fixture.h"

namespace {

ino_t Inode(const std::string& path) {
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_ino;
}

// Once the run waits in the open of the FIFO `hold`: SIGTERM, then the run
// is let go on.
std::function<void(pid_t)> TermWhileHeld(const std::string& hold) {
  return [hold](pid_t pid) {
    WaitUntilOpeningAFifo(pid);
    ::kill(pid, SIGTERM);
    int reader = ::open(hold.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader >= 0) ::close(reader);
  };
}

class BulletinInPlaceTest : public BoardTest {
 protected:
  void SetUp() override {
    WriteBoard(SmallBoard());
    // Longer than the new bulletin: what is left of it must be cut off.
    WriteFile(Bulletin(), std::string(9000, 'x'));
  }
};

TEST_F(BulletinInPlaceTest, EveryHardLinkOfTheBulletinShowsTheNewOne) {
  ASSERT_EQ(::link(Bulletin().c_str(), (dir / "ALSO.TXT").c_str()), 0);
  ino_t inode = Inode(Bulletin());
  Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(outcome.console, CreatedText(Bulletin()));
  EXPECT_EQ(ReadFile(Bulletin()), Golden("small_uploads.txt"));
  EXPECT_EQ(ReadFile(dir / "ALSO.TXT"), Golden("small_uploads.txt"));
  EXPECT_EQ(Inode(Bulletin()), inode);
  EXPECT_EQ(ListDirectory(dir.path),
            (std::vector<std::string>{"ALSO.TXT", "BULL.TXT", "config.1", "users.dat"}));
}

TEST_F(BulletinInPlaceTest, AWritableBulletinInADirectoryTheUserCannotWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  std::string out = dir / "out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  std::string bulletin = out + "/BULL.TXT";
  WriteFile(bulletin, std::string(9000, 'x'));
  ASSERT_EQ(::chmod(bulletin.c_str(), 0666), 0);
  ino_t inode = Inode(bulletin);

  Outcome outcome = RunProcess(AsNobody(Run({"1", "10", "U", bulletin})));
  EXPECT_EQ(outcome.exit_code, 0) << outcome.output;
  EXPECT_EQ(ReadFile(bulletin), Golden("small_uploads.txt"));
  EXPECT_EQ(Inode(bulletin), inode);
  EXPECT_EQ(ListDirectory(out), (std::vector<std::string>{"BULL.TXT"}));
}

TEST_F(BulletinInPlaceTest, AFailurePartWayExitsNonZero) {
  ASSERT_EQ(::link(Bulletin().c_str(), (dir / "ALSO.TXT").c_str()), 0);
  Invocation invocation = Run({"1", "10", "U", Bulletin()});
  invocation.file_size_limit = 1000;  // less than the new bulletin
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 101);
  EXPECT_EQ(outcome.output, "Runtime error 101 at 0004:0004.\n");
  EXPECT_EQ(outcome.console, BannerText());
}

TEST_F(BulletinInPlaceTest, ASignalWaitsUntilTheBulletinIsWholeAgain) {
  ASSERT_EQ(::link(Bulletin().c_str(), (dir / "ALSO.TXT").c_str()), 0);
  TempDir control;
  std::string hold = control / "hold";
  ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
  Invocation invocation = Run({"1", "10", "U", Bulletin()});
  // Held in its flush, after the bulletin was written over the old one.
  invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
  invocation.environment["MOLTNRAY_HOLD_FIFO"] = hold;
  invocation.while_running = TermWhileHeld(hold);
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.signal, SIGTERM);
  EXPECT_EQ(ReadFile(Bulletin()), Golden("small_uploads.txt"));
  EXPECT_EQ(ReadFile(dir / "ALSO.TXT"), Golden("small_uploads.txt"));
}

// A run that waits for its turn to rewrite the bulletin (another run holds
// the lock) has written nothing yet: a signal ends it there, and the
// bulletin stays as the other run leaves it.
TEST_F(BulletinInPlaceTest, ASignalEndsARunThatWaitsForAnotherRunsLock) {
  ASSERT_EQ(::link(Bulletin().c_str(), (dir / "ALSO.TXT").c_str()), 0);
  int other_run = ::open(Bulletin().c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other_run, 0);
  ASSERT_EQ(::flock(other_run, LOCK_EX), 0);
  Invocation invocation = Run({"1", "10", "U", Bulletin()});
  invocation.while_running = [&](pid_t pid) {
    WaitUntilWaitingForALock(pid);
    ::kill(pid, SIGTERM);
    ::close(other_run);  // the lock is free
  };
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.signal, SIGTERM);
  EXPECT_TRUE(ReadFile(Bulletin()) == std::string(9000, 'x')) << "rewritten after the signal";
  EXPECT_TRUE(ReadFile(dir / "ALSO.TXT") == std::string(9000, 'x')) << "rewritten after the signal";
}

// A bulletin of several writes, rewritten in place: a signal that comes
// between two of its writes waits until the last is done and the file cut.
TEST_F(BulletinInPlaceTest, ASignalDuringTheWritesOfALargeBulletinWaitsUntilItIsWhole) {
  std::vector<board::BoardUser> users;
  for (int i = 0; i < 2500; ++i) {
    users.push_back(board::BoardUser{"User " + std::to_string(i), "Here", 1, 1, 1000.0 * i, 5.0});
  }
  WriteBoard(users);
  std::string fresh = dir / "FRESH.TXT";
  ASSERT_EQ(RunProcess(Run({"1", "2500", "U", fresh})).exit_code, 0);
  const std::string whole = ReadFile(fresh);
  ASSERT_GT(whole.size(), 3u * 64 * 1024);  // written in several writes
  WriteFile(Bulletin(), std::string(whole.size() + 50000, 'x'));
  ASSERT_EQ(::link(Bulletin().c_str(), (dir / "ALSO.TXT").c_str()), 0);

  TempDir control;
  std::string hold = control / "hold";
  ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
  Invocation invocation = Run({"1", "2500", "U", Bulletin()});
  // Held after the first write, the old bulletin's first 64 KB written over.
  invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
  invocation.environment["MOLTNRAY_HOLD_WRITE_FIFO"] = hold;
  invocation.while_running = TermWhileHeld(hold);
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.signal, SIGTERM);
  EXPECT_TRUE(ReadFile(Bulletin()) == whole) << "not the whole new bulletin";
  EXPECT_TRUE(ReadFile(dir / "ALSO.TXT") == whole) << "not the whole new bulletin";
}

}  // namespace
