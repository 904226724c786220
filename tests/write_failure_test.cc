// Failures while the bulletin is written: the earlier bulletin stays as it
// was and nothing of the new one is left.
#include "stop_fixture.h"

namespace {

using WriteFailureTest = StopTest;

TEST_F(WriteFailureTest, BulletinOnAFullDeviceStopsWith101) {
  WriteBoard(SmallBoard());
  ExpectStopKeepsEarlierBulletin(Run({"1", "10", "U", "/dev/full"}),
                                 "Runtime error 101 at 0004:0004.", 101);
}

TEST_F(WriteFailureTest, WriteThatFailsPartWayLeavesTheEarlierBulletin) {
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

}  // namespace
