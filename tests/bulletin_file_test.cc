// How the bulletin takes the place of the earlier one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <sstream>
#include <thread>

#include "board_fixture.h"

namespace {

using BulletinFileTest = BoardTest;

mode_t PermissionBits(const std::string& path) {
  struct stat status;
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

TEST_F(BulletinFileTest, NewBulletinGetsTheUsualPermissions) {
  WriteBoard(SmallBoard());
  mode_t old_mask = ::umask(027);
  Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
  ::umask(old_mask);
  ASSERT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(PermissionBits(Bulletin()), 0640u);
}

TEST_F(BulletinFileTest, ReplacedBulletinKeepsItsPermissions) {
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), "old");
  ::chmod(Bulletin().c_str(), 0604);
  ASSERT_EQ(RunProcess(Run({"1", "10", "U", Bulletin()})).exit_code, 0);
  EXPECT_EQ(PermissionBits(Bulletin()), 0604u);
  EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), "small_uploads.txt"));
  EXPECT_EQ(ListDirectory(dir.path),
            (std::vector<std::string>{"BULL.TXT", "config.1", "users.dat"}));
}

TEST_F(BulletinFileTest, ReplacedBulletinKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as another user";
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), "old");
  ASSERT_EQ(::chown(Bulletin().c_str(), 65534, 65534), 0);
  ASSERT_EQ(RunProcess(Run({"1", "10", "U", Bulletin()})).exit_code, 0);
  struct stat status;
  ASSERT_EQ(::stat(Bulletin().c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 65534u);
  EXPECT_EQ(status.st_gid, 65534u);
}

TEST_F(BulletinFileTest, ALinkToTheBulletinStaysALink) {
  WriteBoard(SmallBoard());
  ASSERT_EQ(::mkdir((dir / "real").c_str(), 0777), 0);
  WriteFile(dir / "real/bulletin.txt", "old");
  ASSERT_EQ(::symlink("real/bulletin.txt", Bulletin().c_str()), 0);
  ASSERT_EQ(RunProcess(Run({"1", "10", "U", Bulletin()})).exit_code, 0);
  struct stat status;
  ASSERT_EQ(::lstat(Bulletin().c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_TRUE(MatchesGolden(ReadFile(dir / "real/bulletin.txt"), "small_uploads.txt"));
}

TEST_F(BulletinFileTest, AFifoIsWrittenInPlace) {
  WriteBoard(SmallBoard());
  std::string fifo = dir / "bulletin.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  std::string received;
  std::thread reader([&] { received = ReadFile(fifo); });
  Outcome outcome = RunProcess(Run({"1", "10", "U", fifo}));
  reader.join();
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_TRUE(MatchesGolden(received, "small_uploads.txt"));
}

// The new bulletin's data is on disk before its name is: after a crash the
// name shows either the earlier bulletin or the whole new one.
TEST_F(BulletinFileTest, TheNewBulletinIsFlushedToDiskBeforeItIsRenamed) {
  const std::string strace = "/usr/bin/strace";
  if (::access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is not installed";
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), "old");
  std::string trace = dir / "trace";
  Invocation invocation =
      Run({"-f", "-y", "-o", trace, "-e", "trace=fsync,fdatasync,rename,renameat,renameat2",
           MOLTNRAY_PROGRAM, "1", "10", "U", Bulletin()});
  invocation.program = strace;
  // LeakSanitizer cannot run under a tracer.
  invocation.environment["ASAN_OPTIONS"] = "detect_leaks=0";
  Outcome outcome = RunProcess(invocation);
  ASSERT_EQ(outcome.exit_code, 0) << outcome.console;
  EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), "small_uploads.txt"));

  // Each line is "PID  call(arguments) = result"; -y shows a descriptor's path.
  std::vector<std::string> calls;
  std::istringstream lines(ReadFile(trace));
  for (std::string line; std::getline(lines, line);) {
    std::size_t start = line.find_first_not_of("0123456789 ");
    if (start != std::string::npos && line.find(" = 0") != std::string::npos) {
      calls.push_back(line.substr(start));
    }
  }
  // The rename names the files relative to the directory's descriptor, and
  // the new file may have had no name until just before it (O_TMPFILE): any
  // flush before the rename is of the new file, the directory's comes after.
  auto rename = std::find_if(calls.begin(), calls.end(), [&](const std::string& call) {
    return call.rfind("rename", 0) == 0 && call.find(".moltnray-") != std::string::npos &&
           call.find("\"BULL.TXT\"") != std::string::npos;
  });
  ASSERT_TRUE(rename != calls.end()) << ReadFile(trace);
  auto flush = std::find_if(calls.begin(), rename, [&](const std::string& call) {
    return (call.rfind("fsync(", 0) == 0 || call.rfind("fdatasync(", 0) == 0) &&
           call.find("<" + dir.path + ">") == std::string::npos;
  });
  EXPECT_TRUE(flush != rename) << "no flush of the new bulletin before its rename:\n"
                               << ReadFile(trace);
}

TEST_F(BulletinFileTest, ADirectoryNamedAsTheBulletinIsRefused) {
  WriteBoard(SmallBoard());
  ASSERT_EQ(::mkdir(Bulletin().c_str(), 0777), 0);
  Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
  EXPECT_EQ(outcome.exit_code, 5);
  EXPECT_EQ(outcome.output, "Runtime error 005 at 0004:0001.\n");
}

TEST_F(BulletinFileTest, ARelativeNameIsCreatedInTheWorkingDirectory) {
  WriteBoard(SmallBoard());
  Invocation invocation = Run({"1", "3", "D", "bull.txt"});
  invocation.working_directory = dir.path;
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.console, CreatedText("bull.txt"));
  EXPECT_TRUE(FileExists(dir / "bull.txt"));
}

TEST_F(BulletinFileTest, ABreakWhileWaitingForTheReaderEndsAfterTheWholeBulletin) {
  WriteBoard(SmallBoard());
  std::string fifo = dir / "bulletin.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  std::string received;
  std::thread reader;
  Invocation invocation = Run({"1", "10", "U", fifo});
  invocation.while_running = [&](pid_t pid) {
    WaitUntilOpeningAFifo(pid);
    ::kill(pid, SIGINT);
    reader = std::thread([&] { received = ReadFile(fifo); });
  };
  Outcome outcome = RunProcess(invocation);
  reader.join();
  EXPECT_EQ(outcome.exit_code, 255);
  EXPECT_EQ(outcome.console, BannerText() + "  .-.---> Created " + fifo + " successfully.\n^C\n");
  EXPECT_EQ(outcome.output, "");
  EXPECT_TRUE(MatchesGolden(received, "small_uploads.txt"));
}

}  // namespace
