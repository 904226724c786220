// How the bulletin takes the place of the earlier one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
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

// Root replaces a bulletin that others own: the new file has the old one's
// owner, group and every mode bit, setgid and sticky included, so the host
// (and whoever shares its group) reads it as before.
TEST_F(BulletinFileTest, ARootRunKeepsTheOwnerGroupAndEveryModeBit) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to own files as other users";
  WriteBoard(SmallBoard());
  const struct {
    uid_t owner;
    gid_t group;
    mode_t mode;
  } cases[] = {
      {65534, 65534, 0644}, {65534, 0, 02664},     {0, 65534, 02640}, {65534, 100, 01644},
      {0, 100, 03660},      {65534, 65534, 06664}, {0, 0, 0600},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.owner) + ":" + std::to_string(c.group) + " mode " +
                 std::to_string(c.mode));
    WriteFile(Bulletin(), "old");
    ASSERT_EQ(::chown(Bulletin().c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(Bulletin().c_str(), c.mode), 0);
    struct stat before;
    ASSERT_EQ(::stat(Bulletin().c_str(), &before), 0);
    Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    struct stat after;
    ASSERT_EQ(::stat(Bulletin().c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);  // replaced, not written in place
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    EXPECT_EQ(after.st_mode & 07777, c.mode);
    EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), "small_uploads.txt"));
    std::filesystem::remove(Bulletin());
  }
}

// An ordinary user replacing its own bulletin in its own directory keeps
// the group (its own) and the setgid bit too.
TEST_F(BulletinFileTest, AnOrdinaryUserKeepsTheGroupAndTheSetgidBit) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  WriteBoard(SmallBoard());
  std::string out = dir / "out";
  ASSERT_EQ(::mkdir(out.c_str(), 0755), 0);
  ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
  std::string bulletin = out + "/BULL.TXT";
  for (mode_t mode : {0644, 02664, 03664}) {
    SCOPED_TRACE(std::to_string(mode));
    WriteFile(bulletin, "old");
    ASSERT_EQ(::chown(bulletin.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(bulletin.c_str(), mode), 0);
    Outcome outcome = RunProcess(AsNobody(Run({"1", "10", "U", bulletin})));
    ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
    struct stat after;
    ASSERT_EQ(::stat(bulletin.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, 65534u);
    EXPECT_EQ(after.st_mode & 07777, mode);
    EXPECT_EQ(ListDirectory(out), (std::vector<std::string>{"BULL.TXT"}));
  }
}

// A write that fails (here at the file size limit) leaves the earlier
// bulletin, and no temporary file, whichever way the new file was made.
TEST_F(BulletinFileTest, AFailingWriteLeavesNoTemporaryFile) {
  WriteBoard(SmallBoard());
  const struct {
    const char* how;
    const char* variable;  // set for the preload
    bool existing;
  } cases[] = {
      {"unnamed, a new bulletin", nullptr, false},
      {"unnamed, replacing one", nullptr, true},
      {"named, a new bulletin", "MOLTNRAY_NO_TMPFILE", false},
      {"named, replacing one", "MOLTNRAY_NO_TMPFILE", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::filesystem::remove(Bulletin());
    if (c.existing) WriteFile(Bulletin(), "old");
    std::vector<std::string> before = ListDirectory(dir.path);
    Invocation invocation = Run({"1", "10", "U", Bulletin()});
    invocation.file_size_limit = 1000;  // less than the new bulletin
    invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
    if (c.variable != nullptr) invocation.environment[c.variable] = "1";
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.exit_code, 101);
    EXPECT_EQ(outcome.output, "Runtime error 101 at 0004:0004.\n");
    EXPECT_EQ(ListDirectory(dir.path), before);
    if (c.existing) {
      EXPECT_EQ(ReadFile(Bulletin()), "old");
    }
  }
}

// Where the file system makes no unnamed files, or the unnamed new file
// cannot be given a name (no /proc, no privilege), the bulletin is written
// to a named file: that one too is on disk before it is renamed over the
// bulletin, and the directory, with the rename, after it.
TEST_F(BulletinFileTest, OnTheFallbackPathTheNamedFileIsFlushedBeforeItsRename) {
  WriteBoard(SmallBoard());
  for (const char* fallback : {"MOLTNRAY_NO_LINK", "MOLTNRAY_NO_TMPFILE"}) {
    for (bool existing : {false, true}) {
      SCOPED_TRACE(std::string(fallback) + (existing ? ", replacing a bulletin" : ", a new one"));
      std::filesystem::remove(Bulletin());
      if (existing) WriteFile(Bulletin(), "old");
      std::string log = dir / "calls";
      std::filesystem::remove(log);
      Invocation invocation = Run({"1", "10", "U", Bulletin()});
      invocation.environment["LD_PRELOAD"] = MOLTNRAY_HOLD_PRELOAD;
      invocation.environment[fallback] = "1";
      invocation.environment["MOLTNRAY_CALL_LOG"] = log;
      Outcome outcome = RunProcess(invocation);
      ASSERT_EQ(outcome.exit_code, 0) << outcome.output;
      EXPECT_TRUE(MatchesGolden(ReadFile(Bulletin()), "small_uploads.txt"));
      EXPECT_EQ(ListDirectory(dir.path),
                (std::vector<std::string>{"BULL.TXT", "calls", "config.1", "users.dat"}));

      std::vector<std::string> calls;
      std::istringstream lines(ReadFile(log));
      for (std::string line; std::getline(lines, line);) calls.push_back(line);
      auto rename = std::find_if(calls.begin(), calls.end(), [](const std::string& call) {
        return call.rfind("rename .moltnray-", 0) == 0 && call.ends_with(" BULL.TXT");
      });
      ASSERT_TRUE(rename != calls.end()) << ReadFile(log);
      std::string temp = rename->substr(7, rename->find(' ', 7) - 7);
      EXPECT_TRUE(std::find(calls.begin(), rename, "fsync " + dir / temp) != rename)
          << "no flush of " << temp << " before its rename:\n"
          << ReadFile(log);
      EXPECT_TRUE(std::find(rename, calls.end(), "fsync " + dir.path) != calls.end())
          << "no flush of the directory after the rename:\n"
          << ReadFile(log);
    }
  }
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
  auto directory_flush = std::find_if(rename, calls.end(), [&](const std::string& call) {
    return call.rfind("fsync(", 0) == 0 && call.find("<" + dir.path + ">") != std::string::npos;
  });
  EXPECT_TRUE(directory_flush != calls.end()) << "no flush of the directory after the rename:\n"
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
