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

}  // namespace
