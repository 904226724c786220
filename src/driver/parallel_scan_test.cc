// The threaded scan where a test of the whole program cannot put it: a file
// that is shorter, when its blocks are read, than its size said.
#include "driver/parallel_scan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "board_writer.h"
#include "support/expect_stop.h"
#include "support/temp_dir.h"

namespace driver {
namespace {

struct ShrunkBoard {
  TempDir dir;
  host::UserFile users;
  host::RunOptions options;
  host::ExcludedUsers excluded;
  host::RunTotals totals;
  std::vector<ranking::RankEntry> rows;

  // `users` on disk, but a size of `claimed` records asked before it shrank.
  void Scan(const std::vector<board::BoardUser>& on_disk, std::int64_t claimed) {
    board::WriteFileBytes(dir / "users.dat", board::EncodeUsers(on_disk));
    ASSERT_TRUE(host::OpenUserFile(dir / "users.dat", users).ok());
    options.TableSize = 10;
    ScanPlan plan{4, 3};
    ParallelReadPass(options, excluded, users, claimed * 1000, plan, totals, rows);
  }
};

std::vector<board::BoardUser> Users(int count) {
  std::vector<board::BoardUser> users;
  for (int i = 0; i < count; ++i) users.push_back({"u", "", 1, 1, 1.0 * i, 0});
  return users;
}

TEST(ParallelScan, AFileThatShrankStopsWith100AfterTheRecordsBeforeItsEnd) {
  const double kMax = std::numeric_limits<double>::max();
  {
    ShrunkBoard board;
    ExpectRunStop([&] { board.Scan(Users(20), 40); }, 100, Subsystem::kUserFile, Operation::kRead);
    // Every record that was there was summed first.
    EXPECT_EQ(board.totals.Calls, 20.0);
  }
  {
    // A stop of a record before the end comes first.
    std::vector<board::BoardUser> users = Users(20);
    users[18].upload_bytes = kMax;
    users[19].upload_bytes = kMax;
    ShrunkBoard board;
    ExpectRunStop([&] { board.Scan(users, 40); }, 205, Subsystem::kDriver, Operation::kAdd);
  }
  {
    std::vector<board::BoardUser> users = Users(20);
    users[19].upload_bytes = std::nan("");
    ShrunkBoard board;
    ExpectRunStop([&] { board.Scan(users, 40); }, 207, Subsystem::kRanking, Operation::kCompare);
  }
}

TEST(ParallelScan, RecordsAddedAfterTheSizeWasAskedAreReadAsTheSingleThreadPassReadsThem) {
  ShrunkBoard board;
  board.Scan(Users(25), 17);
  EXPECT_EQ(board.totals.Calls, 25.0);
  ASSERT_EQ(board.rows.size(), 10u);
  EXPECT_EQ(board.rows.front().RecordNumber, 24);
  EXPECT_EQ(board.rows.back().RecordNumber, 15);
}

}  // namespace
}  // namespace driver
