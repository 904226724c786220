// Stops that come after the new bulletin is in place: the exit code is not
// 0, yet the bulletin is the new one (the README lists these cases).
#include "board_fixture.h"

namespace {

using LateStopTest = BoardTest;

TEST_F(LateStopTest, ACreatedLineThatCannotBeWrittenComesAfterTheBulletin) {
  WriteBoard(SmallBoard());
  WriteFile(Bulletin(), "the earlier bulletin");
  // Standard error appends to a log that the banner fills up to the limit.
  const long limit = 100000;
  WriteFile(dir / "err.log", std::string(limit - BannerText().size(), '.'));
  Invocation invocation =
      Run({"-c", "exec \"$0\" 1 10 U '" + Bulletin() + "' 2>>err.log", MOLTNRAY_PROGRAM});
  invocation.program = "/bin/sh";
  invocation.working_directory = dir.path;
  invocation.file_size_limit = limit;
  Outcome outcome = RunProcess(invocation);
  EXPECT_EQ(outcome.exit_code, 101);
  EXPECT_EQ(outcome.output, "Runtime error 101 at 0001:0004.\n");
  EXPECT_EQ(ReadFile(Bulletin()), Golden("small_uploads.txt"));
  EXPECT_EQ(ReadFile(dir / "err.log").substr(limit - BannerText().size()), BannerText());
}

}  // namespace
