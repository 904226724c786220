// The host's own files: never written, and never a reason to hang.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"

namespace {

using HostFileSafetyTest = BoardTest;

TEST_F(HostFileSafetyTest, AUserFileThatIsADeviceOrAFifoHoldsNoUser) {
  WriteBoard({});
  for (bool fifo : {false, true}) {
    ASSERT_EQ(::unlink((dir / "users.dat").c_str()), 0);
    if (fifo) {
      ASSERT_EQ(::mkfifo((dir / "users.dat").c_str(), 0644), 0);
    } else {
      ASSERT_EQ(::symlink("/dev/zero", (dir / "users.dat").c_str()), 0);
    }
    Outcome outcome = RunProcess(Run({"1", "10", "U", Bulletin()}));
    EXPECT_EQ(outcome.exit_code, 0) << fifo << outcome.output;
    EXPECT_EQ(outcome.console, CreatedText(Bulletin()));
    EXPECT_EQ(ReadFile(Bulletin()), Golden("empty.txt"));
  }
}

TEST_F(HostFileSafetyTest, AConfigurationThatIsAFifoIsShort) {
  WriteBoard(SmallBoard());
  std::string config = dir / "config.1";
  ASSERT_EQ(::unlink(config.c_str()), 0);
  ASSERT_EQ(::mkfifo(config.c_str(), 0644), 0);
  // No writer at all, then a writer that holds the FIFO open and writes
  // nothing: neither the open nor the read waits.
  Outcome no_writer = RunProcess(Run({"1", "10", "U", Bulletin()}));
  EXPECT_EQ(no_writer.exit_code, 100);
  EXPECT_EQ(no_writer.output, "Runtime error 100 at 0002:0002.\n");

  int reader = ::open(config.c_str(), O_RDONLY | O_NONBLOCK);
  int writer = ::open(config.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  Outcome silent_writer = RunProcess(Run({"1", "10", "U", Bulletin()}));
  ::close(writer);
  ::close(reader);
  EXPECT_EQ(silent_writer.exit_code, 100);
  EXPECT_EQ(silent_writer.output, "Runtime error 100 at 0002:0002.\n");
  EXPECT_FALSE(FileExists(Bulletin()));
}

TEST_F(HostFileSafetyTest, NamingAHostFileAsTheBulletinStopsBeforeAnythingIsMade) {
  WriteBoard(SmallBoard());
  ASSERT_EQ(::symlink("users.dat", (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink(".", (dir / "here").c_str()), 0);
  ASSERT_EQ(::link((dir / "users.dat").c_str(), (dir / "hard").c_str()), 0);
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0777), 0);
  // The run's working directory: a drive link to the board, as for DOS paths.
  TempDir work;
  ASSERT_EQ(::symlink(dir.path.c_str(), (work / "C:").c_str()), 0);
  const std::string users = ReadFile(dir / "users.dat");
  const std::string config = ReadFile(dir / "config.1");

  const struct {
    const char* how;
    std::string name;
    std::string redirection;  // for a stream name
  } cases[] = {
      {"users.dat as it is", dir / "users.dat", ""},
      {"in other case", dir / "USERS.DAT", ""},
      {"config.1", dir / "Config.1", ""},
      {"DOS backslashes", dir.path + "\\users.dat", ""},
      {"a drive letter", "C:\\USERS.DAT", ""},
      {"a symbolic link", dir / "link", ""},
      {"a linked directory", dir / "here/here/users.dat", ""},
      {"a hard link", dir / "hard", ""},
      {"dot-dot", dir / "sub/../sub/./../users.dat", ""},
      {"a descriptor opened on it", "/dev/fd/3", "3>>'" + dir / "users.dat" + "'"},
      {"its /proc name", "/proc/self/fd/3", "3<>'" + dir / "config.1" + "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::vector<std::string> before = ListDirectory(dir.path);
    Invocation invocation = Run({"1", "10", "U", c.name});
    invocation.working_directory = work.path;
    if (!c.redirection.empty()) {
      invocation.program = "/bin/sh";
      invocation.arguments = {"-c", "exec \"$0\" 1 10 U '" + c.name + "' " + c.redirection,
                              MOLTNRAY_PROGRAM};
    }
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.exit_code, 5);
    EXPECT_EQ(outcome.output, "Runtime error 005 at 0004:0001.\n");
    EXPECT_EQ(outcome.console, BannerText());
    EXPECT_TRUE(ReadFile(dir / "users.dat") == users) << "users.dat changed";
    EXPECT_TRUE(ReadFile(dir / "config.1") == config) << "config.1 changed";
    EXPECT_EQ(ListDirectory(dir.path), before);
    EXPECT_EQ(ListDirectory(work.path), (std::vector<std::string>{"C:"}));
  }
}

// Standard output or error that the shell opened on a host file gets
// nothing: the stop message, which goes to standard output, then goes to
// standard error.
TEST_F(HostFileSafetyTest, AStreamOpenOnAHostFileReceivesNothing) {
  WriteBoard(SmallBoard());
  const std::string users = ReadFile(dir / "users.dat");
  const std::string config = ReadFile(dir / "config.1");
  const std::string stop5 = "Runtime error 005 at 0004:0001.\n";
  const std::string stop3 = "Runtime error 003 at 0004:0001.\n";
  const std::string missing = dir / "none/BULL.TXT";

  const struct {
    const char* how;
    std::string bulletin;
    std::string redirection;
    int exit_code;
    std::string console;
  } cases[] = {
      {"standard output on users.dat, named as the bulletin", "/dev/stdout",
       "1<>'" + dir / "users.dat" + "'", 5, BannerText() + stop5},
      {"appending to users.dat", "/dev/stdout", "1>>'" + dir / "users.dat" + "'", 5,
       BannerText() + stop5},
      {"on config.1, through /dev/fd", "/dev/fd/1", "1>>'" + dir / "config.1" + "'", 5,
       BannerText() + stop5},
      {"on users.dat, another stop", missing, "1>>'" + dir / "users.dat" + "'", 3,
       BannerText() + stop3},
      {"on users.dat, a run that works", Bulletin(), "1>>'" + dir / "users.dat" + "'", 0,
       CreatedText(Bulletin())},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    Invocation invocation = Run({});
    invocation.program = "/bin/sh";
    invocation.arguments = {"-c", "exec \"$0\" 1 10 U '" + c.bulletin + "' " + c.redirection,
                            MOLTNRAY_PROGRAM};
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.console, c.console);
    EXPECT_TRUE(ReadFile(dir / "users.dat") == users) << "users.dat changed";
    EXPECT_TRUE(ReadFile(dir / "config.1") == config) << "config.1 changed";
    WriteFile(dir / "users.dat", users);
  }
}

}  // namespace
