// Bulletin names that are the program's own standard streams, and runs
// started with some of those streams closed.
#include <sys/stat.h>
#include <unistd.h>

#include "board_fixture.h"

namespace {

class StreamNamesTest : public BoardTest {
 protected:
  void SetUp() override { WriteBoard(SmallBoard()); }

  // The run through the shell, which sets up the streams as `redirections`
  // says ("2>&-", ">>run.log" ...).
  Invocation ShellRun(const std::string& redirections, const std::string& bulletin) const {
    Invocation invocation =
        Run({"-c", "exec \"$0\" 1 10 U '" + bulletin + "' " + redirections, MOLTNRAY_PROGRAM});
    invocation.program = "/bin/sh";
    invocation.working_directory = dir.path;
    return invocation;
  }

  void ExpectHostFilesUntouched() {
    EXPECT_TRUE(ReadFile(dir / "users.dat") == users_before) << "users.dat changed";
    EXPECT_TRUE(ReadFile(dir / "config.1") == config_before) << "config.1 changed";
  }

  std::string users_before = "";
  std::string config_before = "";
};

TEST_F(StreamNamesTest, AClosedStandardStreamIsTheNullDeviceNotAHostFile) {
  users_before = ReadFile(dir / "users.dat");
  config_before = ReadFile(dir / "config.1");
  const struct {
    const char* redirections;
    const char* bulletin;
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

}  // namespace
