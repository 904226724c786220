// The host's own files: never written, and never a reason to hang.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"

namespace {

using HostFileSafetyTest = BoardTest;

// Each pass swaps users.dat for something that is not a plain file: first a link to /dev/zero,
// whose bytes never end, then a FIFO nobody writes to, on which a plain open for reading would
// wait for good. Both must give the bulletin of a board without users, so the run may neither read
// on to an end that never comes nor wait for a writer.
TEST_F(HostFileSafetyTest, AUserFileThatIsADeviceOrAFifoHoldsNoUser) {
  WriteBoard({});
  for (bool fifo : {false, true}) {
    // Removes the plain file on the first pass and the link on the second; unlink does not follow
    // a link, so the device stays. While the name is taken, symlink and mkfifo would fail.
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

// The configuration can be opened but yields no bytes, so the stop is 100, a short read, and not
// the 003 of a configuration that cannot be opened.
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

  // The order matters: opening a FIFO for writing waits until there is a reader, so the read end
  // comes first, and O_NONBLOCK lets that open succeed with no writer yet. The other way round the
  // test itself would hang.
  int reader = ::open(config.c_str(), O_RDONLY | O_NONBLOCK);
  int writer = ::open(config.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  // While the write end is held open, a read on the empty FIFO does not report end of file as it
  // does without a writer; a blocking read would wait here. The run must still end as for a short
  // file.
  Outcome silent_writer = RunProcess(Run({"1", "10", "U", Bulletin()}));
  ::close(writer);
  ::close(reader);
  EXPECT_EQ(silent_writer.exit_code, 100);
  EXPECT_EQ(silent_writer.output, "Runtime error 100 at 0002:0002.\n");
  EXPECT_FALSE(FileExists(Bulletin()));
}

TEST_F(HostFileSafetyTest, NamingAHostFileAsTheBulletinStopsBeforeAnythingIsMade) {
  WriteBoard(SmallBoard());
  // A relative link target is looked up from the directory that holds the link, so both links lead
  // back to the board: here/here/users.dat goes through the second one twice and still ends at
  // users.dat.
  ASSERT_EQ(::symlink("users.dat", (dir / "link").c_str()), 0);
  ASSERT_EQ(::symlink(".", (dir / "here").c_str()), 0);
  // A hard link is a second name for the same file and its path gives no hint of that; comparing
  // names cannot find it, comparing device and inode can.
  ASSERT_EQ(::link((dir / "users.dat").c_str(), (dir / "hard").c_str()), 0);
  // The dot-dot case needs this directory: the system looks up sub before it steps back out, so
  // the name would lead nowhere without it.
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
    // The shell opens the host file on descriptor 3 and exec hands it on to the program, which
    // takes the shell's place, so the exit code is the program's own. The word after the command
    // becomes $0. Both 3>> and 3<> open without emptying the file; a plain 3> would destroy it
    // before the program starts.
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
    // A temporary file left beside the bulletin's name, in the board or in the working directory,
    // would show up in these two listings.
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

  // The expected console holds the stop line as well, because standard output is the stream on the
  // host file in each case. The last case stops at nothing and so has only the usual text.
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
    // This is empty wherever the program writes, since the shell has pointed descriptor 1
    // elsewhere; the comparison of the two host files below is what shows that nothing was sent
    // there.
    EXPECT_EQ(outcome.output, "");
    EXPECT_EQ(outcome.console, c.console);
    EXPECT_TRUE(ReadFile(dir / "users.dat") == users) << "users.dat changed";
    EXPECT_TRUE(ReadFile(dir / "config.1") == config) << "config.1 changed";
    // Restores the file so that a case that damages it does not make the later ones fail too.
    WriteFile(dir / "users.dat", users);
  }
}

// No line of a run or of --check (the banner, a 64 line, the stop line,
// the report) reaches config.1 or users.dat through a stream the shell
// opened on one: what would go there goes to the other stream, whatever
// the run meets.
TEST_F(HostFileSafetyTest, NoLineOfARunOrACheckReachesAHostFile) {
  WriteBoard(SmallBoard());
  const std::string users = ReadFile(dir / "users.dat");
  const std::string config = ReadFile(dir / "config.1");
  const std::string no_rows = dir / "norow.tpl";
  WriteFile(no_rows, "%%header\nTop\n%%footer\nEnd\n");

  const struct {
    const char* how;
    std::vector<std::string> options;
    std::vector<std::string> lists;
    // The code expected of --check as well, which ends as the run it foretells would.
    int run_exit;
  } runs[] = {
      {"a run that works", {}, {"5", "U", Bulletin()}, 0},
      {"a template stop", {"--template", no_rows}, {"5", "U", Bulletin()}, 64},
      {"a file named twice", {}, {"5", "U", Bulletin(), "5", "D", Bulletin()}, 64},
  };
  const struct {
    const char* redirection;
    const char* file;
    bool on_output;  // the stream the shell opened on the host file
  } streams[] = {
      {"1<>", "config.1", true},
      {"2<>", "config.1", false},
      {">>", "users.dat", true},
      {"2>>", "users.dat", false},
  };
  for (bool check : {false, true}) {
    for (const auto& run : runs) {
      for (const auto& stream : streams) {
        SCOPED_TRACE(std::string(check ? "--check, " : "run, ") + run.how + ", " +
                     stream.redirection + stream.file);
        // Options go before NODE and the lists after it, each word in single quotes. A checked
        // template stop becomes: exec "$0" --check '--template' '<dir>/norow.tpl' 1 '5' 'U'
        // '<bulletin>' and then the redirection.
        std::string command = "exec \"$0\"";
        if (check) command += " --check";
        for (const std::string& word : run.options) command += " '" + word + "'";
        command += " 1";
        for (const std::string& word : run.lists) command += " '" + word + "'";
        command += std::string(" ") + stream.redirection + "'" + (dir / stream.file) + "'";
        Invocation invocation = Run({});
        invocation.program = "/bin/sh";
        invocation.arguments = {"-c", command, MOLTNRAY_PROGRAM};
        Outcome outcome = RunProcess(invocation);
        EXPECT_EQ(outcome.exit_code, run.run_exit);
        EXPECT_TRUE(ReadFile(dir / "users.dat") == users) << "users.dat changed";
        EXPECT_TRUE(ReadFile(dir / "config.1") == config) << "config.1 changed";
        // Every line went to the other stream.
        const std::string& other = stream.on_output ? outcome.console : outcome.output;
        const std::string& kept = stream.on_output ? outcome.output : outcome.console;
        EXPECT_EQ(kept, "");
        if (check) {
          EXPECT_NE(other.find("verdict"), std::string::npos) << other;
        } else if (run.run_exit == 0) {
          EXPECT_EQ(other, CreatedText(Bulletin()));
        } else {
          // With a start position of 0, rfind matches only at the very beginning, so the banner
          // must come first and the message right after it, with no line lost.
          EXPECT_EQ(other.rfind(BannerText() + "moltnray: ", 0), 0u) << other;
        }
        WriteFile(dir / "users.dat", users);
        WriteFile(dir / "config.1", config);
      }
    }
  }
}

// With both streams on host files, a line goes nowhere; the exit code
// still tells.
TEST_F(HostFileSafetyTest, BothStreamsOnHostFilesGetNothing) {
  WriteBoard(SmallBoard());
  const std::string users = ReadFile(dir / "users.dat");
  const std::string config = ReadFile(dir / "config.1");
  for (const char* bulletin : {"/nowhere/B.TXT", "ok"}) {
    SCOPED_TRACE(bulletin);
    // The word ok stands in the loop for the fixture's bulletin path, which is built at run time;
    // the other name lies in a directory that does not exist and gives exit code 3.
    std::string name = std::string(bulletin) == "ok" ? Bulletin() : bulletin;
    Invocation invocation = Run({});
    invocation.program = "/bin/sh";
    invocation.arguments = {"-c",
                            "exec \"$0\" 1 5 U '" + name + "' 1>>'" + dir / "users.dat" + "' 2<>'" +
                                dir / "config.1" + "'",
                            MOLTNRAY_PROGRAM};
    Outcome outcome = RunProcess(invocation);
    EXPECT_EQ(outcome.exit_code, name == Bulletin() ? 0 : 3);
    EXPECT_TRUE(ReadFile(dir / "users.dat") == users) << "users.dat changed";
    EXPECT_TRUE(ReadFile(dir / "config.1") == config) << "config.1 changed";
  }
}

}  // namespace
