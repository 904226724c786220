// Bulletin names that are the program's own standard streams, and runs
// started with some of those streams closed.
#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"

namespace {

// Runs against a small board whose data files lie in the working directory, where a stream mixed
// up with a file would do damage. An open takes the lowest free descriptor, so with stream 1
// closed a host file could become number 1 and receive the bulletin.
class StreamNamesTest : public BoardTest {
 protected:
  void SetUp() override { WriteBoard(SmallBoard()); }

  // The run through the shell, which sets up the streams as `redirections`
  // says ("2>&-", ">>run.log" ...).
  Invocation ShellRun(const std::string& redirections, const std::string& bulletin) const {
    // With sh -c, the word after the command text becomes $0, here the program under test. The
    // exec puts it in the shell's place, so the exit code and descriptors are its own. The
    // bulletin stands in single quotes and so must not contain one.
    Invocation invocation =
        Run({"-c", "exec \"$0\" 1 10 U '" + bulletin + "' " + redirections, MOLTNRAY_PROGRAM});
    invocation.program = "/bin/sh";
    // Lets redirections name board files without a path, as in "4<config.1".
    invocation.working_directory = dir.path;
    return invocation;
  }

  void ExpectHostFilesUntouched() {
    // Compared inside EXPECT_TRUE, so that a failure prints the short message and not both files'
    // bytes.
    EXPECT_TRUE(ReadFile(dir / "users.dat") == users_before) << "users.dat changed";
    EXPECT_TRUE(ReadFile(dir / "config.1") == config_before) << "config.1 changed";
  }

  // Empty until a test fills both copies, which it must do before its first run.
  std::string users_before = "";
  std::string config_before = "";
};

TEST_F(StreamNamesTest, AClosedStandardStreamIsTheNullDeviceNotAHostFile) {
  users_before = ReadFile(dir / "users.dat");
  config_before = ReadFile(dir / "config.1");
  const struct {
    const char* redirections;
    const char* bulletin;
    // False where descriptor 2 is closed: banner and closing line then reach nobody, yet the run
    // must still exit with 0.
    bool console_shown;
  } cases[] = {
      {">&-", "/dev/stdout", true},
      {"<&-", "/dev/stdin", true},
      {"2>&-", "/dev/stderr", false},
      {"<&- >&- 2>&-", "/dev/fd/1", false},
  };
  for (const auto& c : cases) {
    Outcome outcome = RunProcess(ShellRun(c.redirections, c.bulletin));
    EXPECT_EQ(outcome.exit_code, 0) << c.redirections << " " << outcome.output;
    EXPECT_EQ(outcome.console, c.console_shown ? CreatedText(c.bulletin) : "") << c.redirections;
    ExpectHostFilesUntouched();
    EXPECT_EQ(ListDirectory(dir.path), (std::vector<std::string>{"config.1", "users.dat"}));
  }
}

TEST_F(StreamNamesTest, AStreamNameWritesThroughTheDescriptorTheRunHas) {
  ASSERT_EQ(::symlink("/dev/stdout", (dir / "to-stdout").c_str()), 0);
  const std::string bulletin = Golden("small_uploads.txt");
  const struct {
    std::string name;
    bool on_error;  // standard error, else standard output
  } cases[] = {
      {"/dev/stdout", false},
      {"/dev/fd/1", false},
      {"/proc/self/fd/1", false},
      {"\\dev\\stdout", false},
      {"/DEV/STDOUT", false},
      {dir / "to-stdout", false},
      {"/proc/thread-self/fd/1", false},
      {"/dev/stderr", true},
      {"/dev/fd/2", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both streams are pipes here: there is no file to reopen.
    Outcome outcome = RunProcess(Run({"1", "10", "U", c.name}));
    EXPECT_EQ(outcome.exit_code, 0);
    // Built by hand because CreatedText starts with the banner, and on standard error the bulletin
    // comes between the two.
    std::string created = "  .-.---> Created " + c.name + " successfully.\n -' `-'\n";
    if (c.on_error) {
      EXPECT_EQ(outcome.console, BannerText() + bulletin + created);
      EXPECT_EQ(outcome.output, "");
    } else {
      EXPECT_EQ(outcome.console, BannerText() + created);
      EXPECT_EQ(outcome.output, bulletin);
    }
  }
}

TEST_F(StreamNamesTest, AnAppendedLogKeepsItsEarlierLines) {
  WriteFile(dir / "run.log", "earlier line\n");
  // Two runs, so that the second also has to append: truncating the log or writing from its start
  // would lose the earlier line or the first bulletin.
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(RunProcess(ShellRun(">>run.log", "/dev/stdout")).exit_code, 0);
  }
  const std::string bulletin = Golden("small_uploads.txt");
  EXPECT_EQ(ReadFile(dir / "run.log"), "earlier line\n" + bulletin + bulletin);
  // Nothing was renamed over the system's own names.
  struct stat status;
  // lstat looks at the link itself; stat would follow it and hide a regular file put in its place.
  ASSERT_EQ(::lstat("/dev/stdout", &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
  EXPECT_EQ(ListDirectory(dir.path),
            (std::vector<std::string>{"config.1", "run.log", "users.dat"}));
}

TEST_F(StreamNamesTest, ADescriptorTheRunCannotWriteIsRefused) {
  const struct {
    const char* name;
    const char* redirections;
    const char* message;
  } cases[] = {
      // Not open at all.
      {"/dev/fd/9", "", "Runtime error 003 at 0004:0001."},
      // Open for reading only.
      {"/dev/stdin", "</dev/null", "Runtime error 005 at 0004:0001."},
      {"/dev/fd/4", "4<config.1", "Runtime error 005 at 0004:0001."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = RunProcess(ShellRun(c.redirections, c.name));
    EXPECT_EQ(outcome.output, std::string(c.message) + "\n");
    EXPECT_EQ(outcome.console, BannerText());
  }
  EXPECT_EQ(ListDirectory(dir.path), (std::vector<std::string>{"config.1", "users.dat"}));
}

}  // namespace
